#pragma once

#include "base/LString.h"
#include "editor/ScreenWindow.h"
#include "editor/TextBuffer.h"
#include "editor/TextFileFormat.h"
#include "editor/UndoHistory.h"
#include "editor/VirtualKeys.h"
#include "editor/WrappedLineRows.h"
#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace editor {

// A character offset within a line (x) and a 0-based line number (y).
struct TextPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// A row of the left field to paint: `line` is the 0-based line number to
// print (shown as line + 1), or -1 for none.
struct LeftFieldRow {
    int row = 0;
    int line = -1;
};

// Everything of the editor control that needs no window: the text with its
// attributes, the selection, editing, undo and redo, loading and saving, the
// layout of the text into the rows of a character-cell screen, the caret and
// scrolling, and the key map and mouse handling on positions and pixels.
// It shows itself through a ScreenWindow. The desktop widget TLEdit derives
// from it; so does the headless editor of the tests and benchmarks.
//
// Positions are 0-based offsets into the text, 0..GetTextSize().
//
// Subclasses keep the attribute of every character up to date through the
// highlighting hooks (HL_*). C++ constructors do not dispatch virtually, so
// a subclass calls its own HL_Init from its constructor.
class EditorCore {
public:
    explicit EditorCore(ScreenWindow& screen);
    virtual ~EditorCore();
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;

    // ---------------------------------------------------------- text access
    const char* GetText() const { return FBuffer.Data(); }
    const LString& Text() const { return FBuffer.Text(); }
    const LString& Attributes() const { return FBuffer.Attr(); }
    int GetTextSize() const { return FBuffer.Length(); }
    int LineBreaks() const { return FBuffer.LineBreaks(); }
    int GetSelStart() const { return SelStart; }
    int GetSelLength() const { return SelLength; }
    int GetCaret() const { return SelStart + SelLength; }
    LString GetSelText() const;
    TextPoint GetCaretPos() const;
    TextPoint PosToLP(int pos) const;
    // Lines counted from the line start `from`.
    TextPoint PosToLP(int from, int pos) const;
    // Start of line `line` plus `col`; -1 without that line or beyond the text.
    int Position(int line, int col) const;
    int GetBOL(int pos) const { return FBuffer.LineStart(pos); }
    int GetNextLine0(int pos) const { return FBuffer.NextLineStart(pos); }
    int GetPrevLine0(int pos) const { return FBuffer.PrevLineStart(pos); }
    int GetLength0(int pos) const { return FBuffer.LengthToBreak(pos); }

    // ------------------------------------------------------------ selection
    void SetSelStart(int pos);
    // SetSelStart without closing the undo record.
    void SetSelStartNSU(int pos);
    void SetSelLength(int length);
    void SelectAll();

    // -------------------------------------------------------------- editing
    // Raw insertion at the caret (no undo, no repaint); CRs are left out and
    // the text ends at its first NUL. Returns the number inserted.
    int Insert0(std::string_view text);
    void Insert(std::string_view text, bool undo);
    // Replaces the selection, or inserts at the caret when none.
    void SetSelTextBuf(std::string_view text, bool undo = true);
    // Overwrite-mode typing of one character.
    void Replace(char ch);
    void BkSpace();
    void Delete(int count, bool undo);
    void ClearSelection();
    bool GetReplaceMode() const { return FReplaceMode; }
    void SetReplaceMode(bool replace);

    // ----------------------------------------------------------------- undo
    void Undo();
    void Redo();
    bool GetCanUndo() const { return FUndo.CanUndo(); }
    bool GetCanRedo() const { return FUndo.CanRedo(); }
    bool GetModified() const { return FUndo.Modified(); }
    void UndoSplit() { FUndo.Split(); }
    void ClearUndo() { FUndo.Clear(); }
    void ClearRedo() { FUndo.ClearRedo(); }
    void SetUndo(int selStart, int selLength, int pos, const LString& oldText,
                 const LString& newText);
    const UndoHistory& History() const { return FUndo; }

    // ------------------------------------------------------------ clipboard
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // ---------------------------------------------------------------- files
    // Both return the file's last-write time and raise EDos naming the path
    // on failure. A failed save leaves the old file and the history as they
    // were; `backup` keeps the old file as path + ".bak".
    platform::FileTime LoadFromFile(const LString& path);
    platform::FileTime SaveToFile(const LString& path,
                                  platform::Backup backup = platform::Backup::None);
    // The bytes of a file as LoadFromFile reads them (same errors), not
    // loaded, so a caller can look at them first.
    static platform::FileTime ReadFile(const LString& path, LString& bytes);
    // Loads file bytes as LoadFromFile does after reading them: line ends
    // normalised, caret at the start, history cleared, marked saved.
    void LoadText(LString bytes);
    TSaveStyle GetSaveStyle() const { return FSaveStyle; }
    void SetSaveStyle(TSaveStyle style) { FSaveStyle = style; }
    // The line ends most common in the file last loaded; none when it had none.
    std::optional<TSaveStyle> LoadedLineEnds() const { return FLoadedLineEnds; }
    // Byte translation applied when saving: empty, or 256 bytes.
    void SetCharTable(const LString& table) { FCharTable = table; }
    const LString& GetCharTable() const { return FCharTable; }

    // ------------------------------------------------------- repaint control
    void BeginUpdate();
    void EndUpdate();

    // ----------------------------------------------------------- highlighting
    // HL_Init and HL_Build again, then a full repaint.
    void HL_Rebuild();
    bool GetHLEnabled() const { return FHLEnabled; }
    void SetHLEnabled(bool enabled);

    // ----------------------------------------------------------- properties
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap);
    int GetTabSize() const { return FTabSize; }
    // Sizes outside 1..49 become 4.
    void SetTabSize(int size);
    bool GetLineNum() const { return FLineNum; }
    void SetLineNum(bool numbers);
    // Text offset of the first visible character, and back.
    int GetTopPos() const;
    void SetTopPos(int pos);
    int GetMousePosition() const { return FMousePosition; }
    bool GetConsole() const { return FConsole; }
    void SetConsole(bool console);

    // ------------------------------------------------------- layout and view
    int TopRowPos() const { return FTopRowPos; }
    int TopLine() const { return FTopLine; }
    int LeftCol() const { return FLeftCol; }
    int MaxLineLength() const { return FMaxLineLength; }
    bool CaretAtRowEnd() const { return FCaretAtRowEnd; }
    int CaretCol() const { return FCaretCol; }
    // Row table of the last layout; entries 0..GridRows() of the grid.
    int RowStart(int row) const { return FRowStart[static_cast<size_t>(row)]; }
    int RowLength(int row) const { return FRowLength[static_cast<size_t>(row)]; }
    int RowLine(int row) const { return FRowLine[static_cast<size_t>(row)]; }
    int RowTableSize() const { return static_cast<int>(FRowStart.size()); }

    // Lays the visible rows out into the grid; `refresh` paints them.
    void PaintText(bool refresh);
    // Characters of the row that starts at p (word wrap: the wrap rule).
    int GetLength(int p) const;
    int GetNextLine(int pos) const;
    int GetPrevLine(int pos) const;
    // Screen row of a position in the last layout.
    int GetLine(int pos) const;
    // Characters from rowStart to reach at least column col, -1 first an LF
    // or the end.
    int GetFPos(int rowStart, int col) const;
    // Column reached after count characters from rowStart.
    int GetVPos(int rowStart, int count) const;
    bool PosVisibleV(int pos, bool strict) const;
    bool PosVisibleH(int pos, bool strict) const;
    bool PosVisible(int pos, bool strict) const;
    void ViewCaret(bool repaint);
    void ViewCaret0();
    void Scroll(int rows);
    void CaretScroll(int rows, bool extend);
    void CaretScroll0(int rows, bool extend);
    // The left-field rows to paint, remembering them as painted;
    // `incremental` leaves out the rows whose number did not change.
    void LeftFieldChanges(bool incremental, std::vector<LeftFieldRow>& rows);
    bool LeftFieldChanged() const;

    // ------------------------------------------------------------------ input
    // Keys are Windows virtual-key numbers; a handled key is set to 0. The
    // shift state in effect is set by the window before each call.
    void SKeyDown(int& key);
    void SKeyPress(char& ch);
    void LButtonDown(int x, int y);
    void LButtonUp(int x, int y);
    void RButtonDown(int x, int y);
    void LButtonDblClk(int x, int y);
    void WMMouseMove(int x, int y, bool leftButtonDown);
    bool WMTimer(int id);
    void VScroll(ScrollCode code, int position);
    void HScroll(ScrollCode code, int position);
    // The mouse wheel: rows down (negative: up) and columns right.
    void MouseWheel(int rows, int columns);
    void SizeChanged(int oldCols, int oldRows);
    void SetMousePosition(int x, int y);
    // Text position under a pixel.
    int GetCaret(int x, int y) const;
    int WordLeft(int pos) const;
    int WordRight(int pos) const;
    static bool IsBlankChar(char ch);
    void SetShiftState(unsigned state) { FShiftState = state; }
    unsigned GetShiftState() const { return FShiftState; }
    bool StateShift() const { return (FShiftState & ssShift) != 0; }
    bool StateCtrl() const { return (FShiftState & ssCtrl) != 0; }
    bool StateAlt() const { return (FShiftState & ssAlt) != 0; }
    // Keys the key map takes (for claiming them before menu shortcuts).
    virtual bool IsEditorKey(int key, unsigned shift) const;

    // ---------------------------------------------------------------- events
    std::function<void()> OnChange;
    std::function<void()> OnSelectionChange;
    std::function<void()> OnCaretPosChange;
    std::function<void()> OnReplaceModeChange;
    std::function<void()> OnSave;
    // May change the typed character or set it to 0 to cancel it.
    std::function<void(char&)> OnKeyPress;

protected:
    // Highlighting hooks; the defaults write FDefAttr. The result of
    // HL_Insert, HL_Delete and HL_Replace tells whether attributes outside
    // the edited element changed.
    virtual void HL_Init();
    virtual void HL_Build();
    virtual bool HL_Insert(int pos, int count);
    virtual bool HL_Delete(int pos, int count);
    virtual bool HL_Replace(int pos, int count);
    virtual void AfterLoad();
    virtual void BeforeSave();
    virtual void DoCaretPosChange();
    virtual void DoSelectionChange();
    // Keys the key map passes on.
    virtual void DoKeyDown(int& key);
    // After a right press has set the mouse position.
    virtual void DoRightPress();

    void DoChange();
    // The text and attributes for highlighters. Attributes may be written at
    // will; the text changes only through the editing operations.
    TextBuffer& Buffer() { return FBuffer; }
    ScreenWindow& Screen() { return FScreen; }
    const ScreenWindow& Screen() const { return FScreen; }

    unsigned char FDefAttr = 0;

private:
    // The hooks as FHLEnabled chooses them.
    void CallHL_Init();
    void CallHL_Build();
    bool CallHL_Insert(int pos, int count);
    bool CallHL_Delete(int pos, int count);
    bool CallHL_Replace(int pos, int count);

    // Text changes that keep the view's anchors on the same text.
    int InsertText(int pos, std::string_view text);
    LString EraseText(int pos, int count);

    const CellGrid& ScreenGrid() const { return const_cast<ScreenWindow&>(FScreen).Grid(); }
    CellGrid& ScreenGrid() { return FScreen.Grid(); }
    int GridCols() const { return ScreenGrid().Cols(); }
    int GridRows() const { return ScreenGrid().Rows(); }
    void EnsureRowTables();
    // Lays out (without painting) when the row tables are out of date.
    void EnsureLayout();
    // Row `row` of the row tables: its first position, its length and its
    // line (-1 for a continuation row).
    void SetRow(int row, int start, int length, int line);
    // The row of the grid at pixel (x, y), kept inside the row tables, and
    // the column there.
    int RowAt(int x, int y, int& column) const;
    void NoteRowEnd(int x, int y, int pos);
    void PaintTextWrap();
    void PaintTextNoWrap();
    // Writes `count` characters from `from` into a row, `from` being at
    // visual column `column`; `leftCol` columns are scrolled off.
    void PaintLine(int row, int from, int count, int column, int leftCol);
    void SetVScroll();
    void SetHScroll();
    void UpdateTopLine() { FTopLine = FBuffer.LineOf(FTopRowPos); }

    // Start of the row holding q (an LF belongs to the row it ends).
    int RowStartContaining(int q) const;
    // The same, with the caret affinity at a soft break.
    int RowStartWithAffinity(int pos) const;
    bool AffinityApplies(int pos) const;
    // Start of the row before the row that starts at rowStart, or -1.
    int PrevRowStart(int rowStart) const;
    // The row `count` rows above the one that starts at rowStart (the first
    // row at the latest).
    int RowsBack(int rowStart, int count) const;
    // Visual column of pos in its row.
    int ColumnInRow(int pos) const;
    void SetCaretColFromCaret();
    // Moves the caret (extend: the selection's far end) to pos.
    void MoveCaretTo(int pos, bool extend);
    void ViewCaretState(bool paint);
    void AutoScrollTick();
    void StopSelecting();

    ScreenWindow& FScreen;
    TextBuffer FBuffer;
    UndoHistory FUndo;
    mutable WrappedLineRows FLineRows;

    int FLeftCol = 0;
    int FTopRowPos = 0;
    int FTopLine = 0;
    int SelStart = 0;
    int SelLength = 0;
    bool FWordWrap = true;
    int FTabSize = 8;
    TSaveStyle FSaveStyle = ssPC;
    std::vector<int> FRowStart;
    std::vector<int> FRowLength;
    std::vector<int> FRowLine;
    std::vector<int> FRowLinePainted;
    bool FLayoutValid = false;
    int FUpdateCount = 0;
    int FMaxLineLength = 0;
    int FMouseX = 0;
    int FMouseY = 0;
    bool FSelecting = false;
    bool FAutoScrolling = false;
    int FAutoScrollTicks = 0;
    bool FReplaceMode = false;
    bool FLineNum = true;
    bool FConsole = false;
    int FMousePosition = -1;
    bool FCaretAtRowEnd = false;
    int FCaretCol = -1;
    bool FHLEnabled = true;
    unsigned FShiftState = 0;
    LString FCharTable;
    std::optional<TSaveStyle> FLoadedLineEnds;
};

} // namespace editor
