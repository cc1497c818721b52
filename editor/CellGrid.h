#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace editor {

// A Windows colour value 0x00BBGGRR.
using Colour = uint32_t;

constexpr Colour ColourBlack = 0x000000;
constexpr Colour ColourWhite = 0xFFFFFF;
constexpr Colour ColourSilver = 0xC0C0C0;
constexpr Colour ColourRed = 0x0000FF;

// Style bit of an attribute: draw a wavy underline.
constexpr uint8_t StyleWavyUnderline = 1;

// Selection flag the editor writes into selected cells.
constexpr uint8_t CellSelected = 255;

// Cells of one row that are painted together: same attribute, same
// selection state.
struct CellRun {
    int row = 0;
    int column = 0;
    int length = 0;
    uint8_t attr = 0;
    bool selected = false;
};

// The content of a character-cell screen: a grid of cells with a character,
// a colour attribute and a selection flag each, the copies last painted, the
// colour and style of the 256 attributes, and the geometry that maps cells
// to pixels. It knows nothing of text beyond the cells.
class CellGrid {
public:
    CellGrid();

    int Cols() const { return FCols; }
    int Rows() const { return FRows; }
    int Index(int column, int row) const { return row * FCols + column; }
    // Resizes every cell array; cells beyond the old count show spaces.
    // Returns whether the size changed.
    bool Resize(int cols, int rows);

    char* Chars() { return FChars.data(); }
    const char* Chars() const { return FChars.data(); }
    uint8_t* Attrs() { return FAttrs.data(); }
    const uint8_t* Attrs() const { return FAttrs.data(); }
    uint8_t* SelFlags() { return FSelFlags.data(); }
    const uint8_t* SelFlags() const { return FSelFlags.data(); }
    // Spaces, attribute 0, not selected.
    void Clear();
    // Counts every cell as changed (a full paint follows).
    void ForgetPainted();
    // The runs of cells that changed since they were last painted, each
    // extended over the following cells of its row with the same attribute
    // and selection flag whose character may join a run
    // (`joinsRun[character]`). The cells are counted as painted.
    void TakeChangedRuns(const std::array<bool, 256>& joinsRun, std::vector<CellRun>& runs);

    // Colours and styles of the attributes.
    void SetColors(int attr, Colour colour) { FColors[attr & 255] = colour; }
    Colour GetColors(int attr) const { return FColors[attr & 255]; }
    Colour* GetBkgColors() { return FBkgColors.data(); }
    Colour BkgColor(int attr) const { return FBkgColors[attr & 255]; }
    void SetAttr(int attr, uint8_t style) { FAttrStyle[attr & 255] = style; }
    uint8_t AttrStyle(int attr) const { return FAttrStyle[attr & 255]; }

    // Geometry. Cell sizes are at least 1 pixel.
    int CharWidth() const { return FCharWidth; }
    int CharHeight() const { return FCharHeight; }
    void SetCellSize(int width, int height);
    int LeftField() const { return FLeftField; }
    void SetLeftField(int width) { FLeftField = width < 0 ? 0 : width; }
    bool RightReserv() const { return FRightReserv; }
    void SetRightReserv(bool reserve) { FRightReserv = reserve; }
    bool Ready() const { return FReady; }
    void SetReady(bool ready) { FReady = ready; }
    // Pixel x of column 0.
    int ScreenBegin() const { return FLeftField ? FLeftField + 3 : 0; }
    // The cell under a pixel; a click in the right half of a cell counts for
    // the next column. Both 0 while the cell size is unknown.
    void GetScreenPos(int x, int y, int& row, int& column) const;
    // The grid that fits a client area of this size.
    void GridSizeFor(int clientWidth, int clientHeight, int& cols, int& rows) const;

    int CursorX() const { return FCursorX; }
    int CursorY() const { return FCursorY; }
    void SetCursorCell(int x, int y) {
        FCursorX = x;
        FCursorY = y;
    }

private:
    int FCols = 10;
    int FRows = 5;
    std::vector<char> FPaintedChars;
    std::vector<char> FChars;
    std::vector<uint8_t> FPaintedAttrs;
    std::vector<uint8_t> FAttrs;
    std::vector<uint8_t> FPaintedSel;
    std::vector<uint8_t> FSelFlags;
    std::array<Colour, 256> FColors{};
    std::array<Colour, 256> FBkgColors{};
    std::array<uint8_t, 256> FAttrStyle{};
    int FCharWidth = 0;
    int FCharHeight = 0;
    int FLeftField = 0;
    bool FRightReserv = false;
    bool FReady = false;
    int FCursorX = 0;
    int FCursorY = 0;
};

} // namespace editor
