// The layout of the text into screen rows, the caret's visibility and
// scrolling.
#include "editor/EditorCore.h"

#include "base/Errors.h"
#include "editor/RowLayout.h"

#include <algorithm>

namespace editor {
namespace {

// Repeated division by 10 counts the digits: 9 gives 1, 10 gives 2, 120 gives 3. Anything below
// 10, zero included, gives 1.
int DecimalDigits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

// The tables hold one entry more than the grid has rows; the extra one can take the row just below
// the screen. The size of FRowStart stands for all four tables, so they must be resized together.
// New entries hold no rows, hence the layout is marked invalid.
void EditorCore::EnsureRowTables() {
    const size_t entries = static_cast<size_t>(GridRows()) + 1;
    if (FRowStart.size() == entries)
        return;
    FRowStart.assign(entries, -1);
    FRowLength.assign(entries, 0);
    FRowLine.assign(entries, -1);
    // -2 differs from a line number and from the -1 of an unnumbered row, so LeftFieldChanges
    // reports each row the first time.
    FRowLinePainted.assign(entries, -2);
    FLayoutValid = false;
}

// ------------------------------------------------------------- row rules

int EditorCore::GetLength(int p) const {
    if (!FWordWrap)
        return GetLength0(p);
    return WrappedRowLength(GetText(), GetTextSize(), p, GridCols(), FTabSize);
}

// Returns -1 when no row follows. A row that ends at an LF is followed by the position after it,
// even if that is the end of the text: "ab\n" from 0 gives 3, the empty last line. A row ended by
// wrapping is followed directly by its end position.
int EditorCore::GetNextLine(int pos) const {
    if (!FWordWrap)
        return GetNextLine0(pos);
    if (pos < 0 || pos >= GetTextSize())
        return -1;
    const int end = pos + GetLength(pos);
    if (end < GetTextSize() && FBuffer.At(end) == '\n')
        return end + 1;
    return end >= GetTextSize() ? -1 : end;
}

int EditorCore::GetPrevLine(int pos) const {
    if (!FWordWrap)
        return GetPrevLine0(pos);
    return PrevRowStart(RowStartContaining(pos));
}

int EditorCore::PrevRowStart(int rowStart) const {
    if (rowStart <= 0)
        return -1;
    // The character before a row start is the last one of the previous row or the LF that ends it,
    // so its row is the one wanted.
    return RowStartContaining(rowStart - 1);
}

// Stops at the first row when fewer than count rows precede. Wrapped text is stepped in two
// stages: the table covers what is on the screen, then the line walk does the rest. From screen
// row 3 with count 5, the table gives 3 rows and 2 remain.
int EditorCore::RowsBack(int rowStart, int count) const {
    if (!FWordWrap) {
        for (int i = 0; i < count; ++i) {
            const int previous = GetPrevLine0(rowStart);
            if (previous < 0)
                break;
            rowStart = previous;
        }
        return rowStart;
    }
    // Rows on the screen are in the table.
    if (FLayoutValid && count > 0) {
        for (size_t i = 0; i < FRowStart.size() && FRowStart[i] >= 0; ++i)
            if (FRowStart[i] == rowStart) {
                const size_t back = std::min(i, static_cast<size_t>(count));
                rowStart = FRowStart[i - back];
                count -= static_cast<int>(back);
                break;
            }
    }
    // Line by line: each line's rows are walked once however many of them
    // are stepped over.
    while (count > 0 && rowStart > 0) {
        const int last = rowStart - 1;
        // Called for the list of row starts it leaves in FLineRows.Starts(); the returned value is
        // not needed here.
        FLineRows.RowStartContaining(GetText(), GetTextSize(), GetBOL(last), last, GridCols(),
                                     FTabSize);
        const std::vector<int>& starts = FLineRows.Starts();
        // Counts the rows of this line that start at or before last. With starts 0, 80, 160 and
        // last 170 there are 3; a count of 2 then lands on starts[1], which is 80. The line's own
        // start must be in the list, or the loop would make no progress.
        const size_t before = static_cast<size_t>(
            std::upper_bound(starts.begin(), starts.end(), last) - starts.begin());
        const size_t take = std::min(static_cast<size_t>(count), before);
        rowStart = starts[before - take];
        count -= static_cast<int>(take);
    }
    return rowStart;
}

// Positions outside the text are clamped. A position on a wrap boundary belongs to the row that
// starts there; RowStartWithAffinity is the variant that can choose the row above.
int EditorCore::RowStartContaining(int q) const {
    q = std::clamp(q, 0, GetTextSize());
    if (!FWordWrap)
        return GetBOL(q);
    if (FLayoutValid && FRowStart[0] >= 0 && FRowStart[0] <= q) {
        // Within the laid-out rows the table answers.
        int found = -1;
        for (size_t i = 0; i < FRowStart.size() && FRowStart[i] >= 0; ++i) {
            if (FRowStart[i] > q)
                break;
            found = static_cast<int>(i);
        }
        const size_t i = static_cast<size_t>(found);
        // The next entry must prove that q lies before the following row. For the last recorded
        // row there is no such proof (the next entry is -1 or absent), so the line walk below
        // decides.
        if (i + 1 < FRowStart.size() && FRowStart[i + 1] > q)
            return FRowStart[i];
    }
    // Rows follow from the start of their line.
    return FLineRows.RowStartContaining(GetText(), GetTextSize(), GetBOL(q), q, GridCols(),
                                        FTabSize);
}

// At a wrap boundary one position is both the end of a row and the start of the next, and
// FCaretAtRowEnd selects the upper row. After an LF there is no such doubt, so the flag is
// ignored.
bool EditorCore::AffinityApplies(int pos) const {
    return FWordWrap && FCaretAtRowEnd && pos > 0 && pos <= GetTextSize() &&
           FBuffer.At(pos - 1) != '\n';
}

int EditorCore::RowStartWithAffinity(int pos) const {
    if (AffinityApplies(pos))
        return RowStartContaining(pos - 1);
    return RowStartContaining(pos);
}

int EditorCore::GetFPos(int rowStart, int col) const {
    if (rowStart < 0)
        AssertionFailure("l>=FText.PString", "LEdit", __LINE__);
    return CharsToColumn(GetText(), GetTextSize(), rowStart, col, FTabSize);
}

int EditorCore::GetVPos(int rowStart, int count) const {
    if (rowStart < 0 || count < 0)
        AssertionFailure("Line>=0", "LEdit", __LINE__);
    return ColumnAfter(GetText(), rowStart, count, FTabSize);
}

// With rows starting at 0 and 80 and no tabs, position 80 gives column 80 if the caret is held at
// the row end, otherwise 0.
int EditorCore::ColumnInRow(int pos) const {
    const int start = RowStartWithAffinity(pos);
    return GetVPos(start, pos - start);
}

void EditorCore::SetCaretColFromCaret() {
    FCaretCol = ColumnInRow(GetCaret());
}

// Finds the last table row starting at or before pos, which relies on the starts ascending. A
// position above the screen gives 0 and one below gives the last recorded row, so callers check
// visibility first if that matters.
int EditorCore::GetLine(int pos) const {
    int found = -1;
    for (size_t i = 0; i < FRowStart.size(); ++i) {
        if (FRowStart[i] < 0 || FRowStart[i] > pos)
            break;
        found = static_cast<int>(i);
    }
    if (found < 0)
        return 0;
    if (found > 0 && FRowStart[static_cast<size_t>(found)] == pos &&
        FRowLength[static_cast<size_t>(found)] > 0 && AffinityApplies(pos))
        --found;
    return found;
}

// ---------------------------------------------------------------- layout

void EditorCore::PaintText(bool refresh) {
    EnsureRowTables();
    CellGrid& grid = ScreenGrid();
    FScreen.SetLeftField(FLineNum ? DecimalDigits(FTopLine + GridRows()) * grid.CharWidth() : 0);
    // A new left field can change the grid (through a full paint).
    EnsureRowTables();
    grid.Clear();
    std::fill(FRowStart.begin(), FRowStart.end(), -1);
    std::fill(FRowLength.begin(), FRowLength.end(), 0);
    std::fill(FRowLine.begin(), FRowLine.end(), -1);
    if (FWordWrap)
        PaintTextWrap();
    else
        PaintTextNoWrap();
    // From here EnsureLayout does nothing, and RowStartContaining and RowsBack may answer from the
    // tables.
    FLayoutValid = true;
    if (FUpdateCount == 0 && refresh)
        FScreen.RefreshScreen();
    SetVScroll();
    SetHScroll();

    const int caret = GetCaret();
    // The strict test accepts the bottom row and last column too. When the caret is off the
    // screen, the cursor is hidden and its old cell is left alone.
    if (!PosVisible(caret, true)) {
        FScreen.SetCursorEnabled(false);
        return;
    }
    const int row = GetLine(caret);
    const int start = RowStart(row);
    const int column = GetVPos(start, caret - start);
    FScreen.SetCursorPos(column - FLeftCol, row);
    if (FUpdateCount == 0)
        FScreen.SetCursorEnabled(true);
    // A negative FCaretCol means not known. A known value is kept, so that vertical moves through
    // short rows can return to their column.
    if (FCaretCol < 0)
        FCaretCol = column;
}

// Here column is the cell column of the character at from, counted from the row start, and leftCol
// is the first column shown. Cells left of the screen are skipped but still counted, which keeps
// tabs aligned; the right edge ends the drawing.
void EditorCore::PaintLine(int row, int from, int count, int column, int leftCol) {
    CellGrid& grid = ScreenGrid();
    const int cols = GridCols();
    const int base = grid.Index(0, row);
    char* chars = grid.Chars() + base;
    uint8_t* attrs = grid.Attrs() + base;
    uint8_t* sel = grid.SelFlags() + base;
    // The caret may lie on either side of SelStart, so the ends are ordered first. The range is
    // half open: the character at selB is not marked.
    const int selA = std::min(SelStart, GetCaret());
    const int selB = std::max(SelStart, GetCaret());
    const char* text = GetText();
    const unsigned char* textAttr = reinterpret_cast<const unsigned char*>(FBuffer.Attr().Data());
    for (int i = from; i < from + count; ++i) {
        const char ch = text[i];
        const uint8_t mark = (i >= selA && i < selB) ? CellSelected : 0;
        if (ch != '\t') {
            const int x = column - leftCol;
            if (x >= cols)
                return;
            if (x >= 0) {
                chars[x] = ch;
                attrs[x] = textAttr[i];
                sel[x] = mark;
            }
            ++column;
            continue;
        }
        const int width = CharWidth(ch, column, FTabSize);
        // A tab becomes blanks that carry its attribute and selection mark. If it spans columns 0
        // to 7 and leftCol is 3, only screen cells 0 to 4 are filled.
        for (int k = 0; k < width; ++k) {
            const int x = column + k - leftCol;
            if (x >= cols)
                return;
            if (x >= 0) {
                chars[x] = ' ';
                attrs[x] = textAttr[i];
                sel[x] = mark;
            }
        }
        column += width;
    }
}

// A line of -1 marks a row that continues a wrapped line and so has no number. The row may equal
// GridRows(), which is the extra table entry.
void EditorCore::SetRow(int row, int start, int length, int line) {
    FRowStart[static_cast<size_t>(row)] = start;
    FRowLength[static_cast<size_t>(row)] = length;
    FRowLine[static_cast<size_t>(row)] = line;
}

void EditorCore::PaintTextWrap() {
    const int length = GetTextSize();
    const int rows = GridRows();
    int p = FTopRowPos;
    int line = FTopLine;
    // At the end of the text one empty row is still recorded, so the caret has a row to stand in.
    if (p >= length) {
        SetRow(0, length, 0, FTopLine);
        return;
    }
    bool lineStart = p == 0 || FBuffer.At(p - 1) == '\n';
    int row = 0;
    while (row < rows && p < length) {
        const int n = GetLength(p);
        PaintLine(row, p, n, 0, 0);
        SetRow(row, p, n, lineStart ? line : -1);
        p += n;
        ++row;
        lineStart = p < length && FBuffer.At(p) == '\n';
        if (lineStart) {
            ++p;
            ++line;
        }
    }
    // A stop at a line start: the empty last line of a text ending in LF,
    // or the row just below the screen.
    if (lineStart) {
        SetRow(row, p, 0, line);
    }
}

void EditorCore::PaintTextNoWrap() {
    const int length = GetTextSize();
    const int rows = GridRows();
    int p = FTopRowPos;
    int line = FTopLine;
    // Covers just the lines laid out in this pass, so the horizontal bar follows the text on the
    // screen.
    FMaxLineLength = 0;
    if (p >= length) {
        SetRow(0, length, 0, FTopLine);
        return;
    }
    bool lineStart = p == 0 || FBuffer.At(p - 1) == '\n';
    int row = 0;
    for (;;) {
        const int n = GetLength0(p);
        SetRow(row, p, n, lineStart ? line : -1);
        FMaxLineLength = std::max(FMaxLineLength, n);
        // Draw from the character that covers column FLeftCol.
        int q = p;
        int column = 0;
        while (q < p + n) {
            const int width = CharWidth(FBuffer.At(q), column, FTabSize);
            // A tab crossing the left edge is not skipped; PaintLine gets its true column and cuts
            // it. With FLeftCol 6, a tab over columns 5 to 7 starts at column 5 and fills screen
            // cells 0 and 1.
            if (column + width > FLeftCol)
                break;
            column += width;
            ++q;
        }
        PaintLine(row, q, p + n - q, column, FLeftCol);
        p += n;
        ++row;
        if (p >= length)
            return; // the last line ends the text
        ++p;        // over the LF
        ++line;
        lineStart = true;
        if (row >= rows)
            break;
    }
    // Reached only with a full screen; this is the extra entry, which lets RowStartContaining
    // answer for the bottom row.
    SetRow(row, p, 0, line);
}

// The bar counts lines, not rows, so scrolling inside one long wrapped line does not move it.
void EditorCore::SetVScroll() {
    ScrollBarState state;
    state.maxPosition = LineBreaks();
    state.page = GridRows();
    state.position = FTopLine;
    state.enabled = LineBreaks() > 0;
    FScreen.SetScrollBar(true, state);
}

void EditorCore::SetHScroll() {
    if (FWordWrap)
        return;
    ScrollBarState state;
    state.page = 8;
    // A longest line of 100 gives 93. The bar is enabled from a length of 8 upwards.
    state.maxPosition = std::max(0, FMaxLineLength - state.page + 1);
    state.position = FLeftCol;
    state.enabled = FMaxLineLength + 1 > state.page;
    FScreen.SetScrollBar(false, state);
}

// ------------------------------------------------------------ visibility

bool EditorCore::PosVisibleV(int pos, bool strict) const {
    if (pos < FTopRowPos)
        return false;
    if (pos == FTopRowPos && AffinityApplies(pos))
        return false;
    const int rows = GridRows();
    if (FRowStart[static_cast<size_t>(rows - 1)] < 0)
        return true; // the text ends on the screen
    const int last = strict ? rows - 1 : (rows < 2 ? rows - 1 : rows - 2);
    const int end = RowStart(last) + RowLength(last);
    if (pos < end)
        return true;
    if (pos > end)
        return false;
    // The end of the last row is on it at the end of the text or before an LF. At a wrap it is
    // already the next row's start, unless the caret is held at the row end.
    return pos == GetTextSize() || FBuffer.At(pos) == '\n' || (FWordWrap && FCaretAtRowEnd);
}

bool EditorCore::PosVisibleH(int pos, bool strict) const {
    if (FWordWrap)
        return true;
    const int start = GetBOL(pos);
    const int column = GetVPos(start, pos - start);
    const int width = strict ? GridCols() : GridCols() - 1;
    return FLeftCol <= column && column - FLeftCol < width;
}

bool EditorCore::PosVisible(int pos, bool strict) const {
    return PosVisibleV(pos, strict) && PosVisibleH(pos, strict);
}

void EditorCore::EnsureLayout() {
    if (!FLayoutValid)
        PaintText(false);
}

void EditorCore::ViewCaret(bool repaint) {
    if (repaint && !FLayoutValid) {
        // Lay out and paint once; again only when the view has to move.
        PaintText(true);
        if (!PosVisible(GetCaret(), false)) {
            ViewCaretState(false);
            PaintText(true);
        }
        return;
    }
    EnsureLayout();
    // Without repaint, ViewCaretState paints by itself if the view moves. With it, only the state
    // changes there, so the single paint below is enough.
    if (!PosVisible(GetCaret(), false))
        ViewCaretState(!repaint);
    if (repaint)
        PaintText(true);
    SetVScroll();
}

void EditorCore::ViewCaret0() {
    ViewCaretState(true);
}

// Moves the top row and left column just far enough to show the caret. With paint false the layout
// stays invalid after a move, and the caller has to paint.
void EditorCore::ViewCaretState(bool paint) {
    EnsureLayout();
    const int caret = GetCaret();
    bool changed = false;
    if (!PosVisibleV(caret, false)) {
        const bool above = caret < FTopRowPos || (caret == FTopRowPos && AffinityApplies(caret));
        int top = RowStartWithAffinity(caret);
        // With 25 rows this steps back 23, putting the caret in row 23, the last one the loose
        // test accepts.
        if (!above)
            top = RowsBack(top, GridRows() - 2); // the caret's row becomes the last full one
        FTopRowPos = top;
        UpdateTopLine();
        changed = true;
    }
    if (!FWordWrap) {
        const int start = GetBOL(caret);
        const int column = GetVPos(start, caret - start);
        const int width = std::max(1, GridCols() - 1);
        if (column < FLeftCol) {
            // Moves left in steps of 8, rounded up: from FLeftCol 24 to column 10 the step is 16,
            // giving 8.
            FLeftCol = std::max(0, FLeftCol - 8 * ((FLeftCol - column + 7) / 8));
            changed = true;
        }
        if (column - FLeftCol >= width) {
            // With width 79 and FLeftCol 0, column 100 gives 8 * (21 / 8 + 1) = 24. On a very
            // narrow grid the step could pass the caret, so the next line limits it to the caret's
            // column.
            FLeftCol += 8 * ((column - FLeftCol - width) / 8 + 1);
            FLeftCol = std::min(FLeftCol, column);
            changed = true;
        }
    }
    if (changed) {
        FLayoutValid = false;
        if (paint)
            PaintText(true);
    }
    SetVScroll();
}

// ------------------------------------------------------------- scrolling

void EditorCore::Scroll(int rows) {
    int top = FTopRowPos;
    for (int i = 0; i < rows; ++i) {
        const int next = GetNextLine(top);
        if (next < 0)
            break;
        top = next;
    }
    if (rows < 0)
        top = RowsBack(top, -rows);
    if (top == FTopRowPos)
        return;
    FTopRowPos = top;
    UpdateTopLine();
    FLayoutValid = false;
    PaintText(true);
}

void EditorCore::CaretScroll0(int rows, bool extend) {
    ViewCaretState(false);
    const int caret = GetCaret();
    if (FCaretCol < 0)
        SetCaretColFromCaret();
    int row = RowStartWithAffinity(caret);
    for (int i = 0; i < rows; ++i) {
        const int next = GetNextLine(row);
        if (next < 0)
            break;
        row = next;
    }
    if (rows < 0)
        row = RowsBack(row, -rows);
    const int rowLength = GetLength(row);
    int offset = GetFPos(row, FCaretCol);
    // A row too short for the wanted column puts the caret at its end; FCaretCol itself is not
    // changed.
    if (offset < 0 || offset > rowLength)
        offset = rowLength;
    // At offset 0 the caret must belong to this row, not to the end of the one above. Elsewhere
    // the flag matters only at a wrap boundary.
    FCaretAtRowEnd = offset != 0;
    const int p = row + offset;
    bool changed = false;
    if (extend) {
        changed = p - SelStart != SelLength;
        // SelStart is the fixed end, so the length can be negative: SelStart 10 and p 4 give -6.
        SelLength = p - SelStart;
    } else {
        changed = SelStart != p || SelLength != 0;
        SelStart = p;
        SelLength = 0;
    }
    if (changed)
        DoSelectionChange();
    DoCaretPosChange();
}

void EditorCore::CaretScroll(int rows, bool extend) {
    CaretScroll0(rows, extend);
    ViewCaret(true);
}

void EditorCore::SizeChanged(int, int) {
    FCaretCol = -1;
    EnsureRowTables();
    // Needed even if the tables kept their size: a new width wraps differently, and
    // RowStartContaining below must not answer from the old rows.
    FLayoutValid = false;
    FTopRowPos = RowStartContaining(FTopRowPos);
    UpdateTopLine();
    PaintText(false);
}

// ------------------------------------------------------------ left field

void EditorCore::LeftFieldChanges(bool incremental, std::vector<LeftFieldRow>& rows) {
    const int screenRows = std::min(GridRows(), RowTableSize());
    for (int i = 0; i < screenRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int line = (FRowStart[k] < 0 || FRowLine[k] < 0) ? -1 : FRowLine[k];
        if (!incremental || line != FRowLinePainted[k])
            rows.push_back({i, line});
        // Remembering what was reported lets the next incremental call return only the rows that
        // differ.
        FRowLinePainted[k] = line;
    }
}

// Makes the same comparison as LeftFieldChanges but records nothing; the two must compute line
// alike.
bool EditorCore::LeftFieldChanged() const {
    const int screenRows = std::min(GridRows(), RowTableSize());
    for (int i = 0; i < screenRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int line = (FRowStart[k] < 0 || FRowLine[k] < 0) ? -1 : FRowLine[k];
        if (line != FRowLinePainted[k])
            return true;
    }
    return false;
}

} // namespace editor
