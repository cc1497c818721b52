#pragma once

#include "base/LString.h"

#include <QFont>
#include <QRawFont>
#include <array>
#include <cstdint>

// The font of a character-cell screen, measured: the cell size, the width of
// every byte of the program's code page and the glyph that draws it.
class ScreenFont {
public:
    // "Fixedsys" is the system's fixed font at its own size (`cellHeight` is
    // ignored, as the bitmap font of that name ignored it). Other names the
    // system has no family for become the system's fixed font too; for them
    // `cellHeight` is the wanted line height in pixels (0: the font's
    // default size): the pixel size whose line height equals it is taken,
    // else the largest one below it.
    static QFont Make(const LString& name, int cellHeight);

    explicit ScreenFont(const QFont& font);

    const QFont& Font() const { return FFont; }
    const QRawFont& RawFont() const { return FRawFont; }
    // Cell size from the letter W and the line height; at least 1.
    int CellWidth() const { return FCellWidth; }
    int CellHeight() const { return FCellHeight; }
    int Ascent() const { return FAscent; }
    // Drawn by the font itself in exactly one cell, so it may join a run.
    const std::array<bool, 256>& JoinsRun() const { return FJoinsRun; }
    uint32_t Glyph(unsigned char byte) const { return FGlyphs[byte]; }

private:
    QFont FFont;
    QRawFont FRawFont;
    int FCellWidth = 1;
    int FCellHeight = 1;
    int FAscent = 0;
    std::array<bool, 256> FJoinsRun{};
    std::array<uint32_t, 256> FGlyphs{};
};
