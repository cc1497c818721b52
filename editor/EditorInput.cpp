// Keys, mouse and scroll bars, translated into operations on positions.
#include "editor/EditorCore.h"

#include "editor/VirtualKeys.h"
#include "editor/WordChars.h"

#include <algorithm>

namespace editor {

// The clamp lets callers pass a position just outside the text: Left at 0 asks for -1 and stays at
// 0. When extending, SelStart is the fixed end and the length is signed, so with SelStart 10 a
// move to 7 gives length -3.
void EditorCore::MoveCaretTo(int pos, bool extend) {
    pos = std::clamp(pos, 0, GetTextSize());
    if (extend)
        SetSelLength(pos - SelStart);
    else
        SetSelStart(pos);
}

bool EditorCore::IsEditorKey(int key, unsigned shift) const {
    const bool ctrl = (shift & ssCtrl) != 0;
    switch (key) {
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
    case vk::Prior:
    case vk::Next:
    case vk::Home:
    case vk::End:
    case vk::Insert:
    case vk::Delete:
    case vk::Back:
    case vk::Return:
        return true;
    case vk::Tab:
        return !(shift & (ssCtrl | ssAlt)); // Ctrl+Tab belongs to the window
    case 'C':
    case 'X':
    case 'V':
        return ctrl;
    default:
        return false;
    }
}

void EditorCore::SKeyDown(int& key) {
    // In console mode each key counts as handled, so not even DoKeyDown gets to see it.
    if (FConsole) {
        key = 0;
        return;
    }
    const bool shift = StateShift();
    const bool ctrl = StateCtrl();
    const int caret = GetCaret();
    switch (key) {
    case vk::Left:
    case vk::Right: {
        int target;
        if (ctrl)
            target = key == vk::Left ? WordLeft(caret) : WordRight(caret);
        else
            target = caret + (key == vk::Left ? -1 : 1);
        // The flag describes the old caret place. It is cleared before the move so that the new
        // position is not taken for the end of the row above.
        FCaretAtRowEnd = false;
        MoveCaretTo(target, shift);
        SetCaretColFromCaret();
        break;
    }
    case vk::Up:
    case vk::Down:
        CaretScroll(key == vk::Up ? -1 : 1, shift);
        break;
    case vk::Prior:
    case vk::Next: {
        // A page is two rows less than the grid, so 25 rows move by 23 and some context stays
        // visible. The lower limit of 1 keeps the keys working in a tiny window.
        const int rows = std::max(1, GridRows() - 2);
        const int step = key == vk::Prior ? -rows : rows;
        // Caret and view move by the same number of rows, which keeps the caret at about the same
        // height; ViewCaret then brings it into view if the two moves ended differently, as they
        // can near the ends of the text.
        CaretScroll0(step, shift);
        Scroll(step);
        ViewCaret(true);
        break;
    }
    case vk::Home: {
        int target = 0;
        // With word wrap, Home goes to the start of the screen row, otherwise to that of the whole
        // line. The affinity must still be set here, because a caret at a soft break would
        // otherwise count as being on the next row.
        if (!ctrl)
            target = FWordWrap ? RowStartWithAffinity(caret) : GetBOL(caret);
        FCaretAtRowEnd = false;
        MoveCaretTo(target, shift);
        FCaretCol = 0;
        break;
    }
    case vk::End: {
        int target = GetTextSize();
        if (!ctrl) {
            // At a soft break one offset is both the end of a row and the start of the next: a row
            // from 0 with 40 characters ends at 40, where the next begins. Setting the flag keeps
            // the caret on the row it came from, and a second End stays there.
            const int row = RowStartWithAffinity(caret);
            target = row + GetLength(row);
            FCaretAtRowEnd = true;
        } else {
            FCaretAtRowEnd = false;
        }
        MoveCaretTo(target, shift);
        SetCaretColFromCaret();
        break;
    }
    case vk::Insert:
        if (!shift && !ctrl)
            SetReplaceMode(!FReplaceMode);
        else if (shift && !ctrl)
            PasteFromClipboard();
        else if (ctrl && !shift)
            CopyToClipboard();
        break;
    case vk::Delete:
        if (SelLength != 0) {
            ClearSelection();
        } else {
            Delete(1, true);
            ViewCaret(true);
        }
        break;
    case 'C':
    case 'X':
    case 'V':
        // Without Ctrl these are plain letters. Returning early leaves the key as DoKeyDown left
        // it, instead of marking it handled.
        if (!ctrl) {
            DoKeyDown(key);
            return;
        }
        if (key == 'C')
            CopyToClipboard();
        else if (key == 'X')
            CutToClipboard();
        else
            PasteFromClipboard();
        break;
    case vk::Tab:
        // The character arrives as a key press.
        break;
    default:
        DoKeyDown(key);
        return;
    }
    key = 0;
}

void EditorCore::SKeyPress(char& ch) {
    FCaretAtRowEnd = false;
    if (OnKeyPress)
        OnKeyPress(ch);
    if (ch == 0)
        return;
    // The unsigned value matters where char is signed: byte 0xE9 would be -23 there and fail the
    // test for 32 and above.
    const unsigned char code = static_cast<unsigned char>(ch);
    if (code == 8) {
        if (SelLength != 0)
            ClearSelection();
        else
            BkSpace();
    } else if (code == '\t' || code == '\r' || code >= 32) {
        // The text holds LF as its only line end, so Return is stored as LF. A selection is
        // replaced as a whole even in overwrite mode; Replace is used only when there is none.
        const char typed = code == '\r' ? '\n' : ch;
        if (!FReplaceMode || SelLength != 0)
            SetSelTextBuf(std::string_view(&typed, 1), true);
        else
            Replace(typed);
    } else {
        return;
    }
    SetCaretColFromCaret();
}

// ------------------------------------------------------------------ mouse

int EditorCore::RowAt(int x, int y, int& column) const {
    int row;
    ScreenGrid().GetScreenPos(x, y, row, column);
    // The upper bound includes GridRows() itself, as the row tables have one entry more than the
    // grid has rows. Pixels above or below the text thus map to the nearest row.
    return std::clamp(row, 0, std::min(GridRows(), RowTableSize() - 1));
}

// A row without text has a negative start, and a click there means the end of the text. Elsewhere
// the column is limited to the row's width: scrolled 10 columns, a click in column 80 of a row 30
// wide gives target 30. GetFPos turns that column into a character count, and -1 from it means the
// whole row.
int EditorCore::GetCaret(int x, int y) const {
    int column;
    const int row = RowAt(x, y, column);
    const int start = RowStart(row);
    if (start < 0)
        return GetTextSize();
    // Not beyond the row's visual width.
    const int width = GetVPos(start, RowLength(row));
    const int target = std::clamp(FLeftCol + column, 0, width);
    const int offset = GetFPos(start, target);
    return start + (offset < 0 ? RowLength(row) : std::min(offset, RowLength(row)));
}

void EditorCore::SetMousePosition(int x, int y) {
    FMousePosition = x < ScreenGrid().ScreenBegin() ? -1 : GetCaret(x, y);
}

// A click at the end of a wrapped row keeps the caret on that row: the
// position `pos` of the click at pixel (x, y) is that row's end, not the
// next row's start.
void EditorCore::NoteRowEnd(int x, int y, int pos) {
    int column;
    const int row = RowAt(x, y, column);
    // The flag is set for a click anywhere past the row's start, not just at its end. A click on
    // the start, or in an empty row, leaves the caret belonging to this row without it.
    FCaretAtRowEnd = RowStart(row) >= 0 && pos != RowStart(row);
}

void EditorCore::LButtonDown(int x, int y) {
    SetMousePosition(x, y);
    if (FConsole || x < ScreenGrid().ScreenBegin())
        return;
    const int pos = FMousePosition; // the caret position of the click
    // Noted before the caret moves, so that whatever the move updates already sees the right row.
    NoteRowEnd(x, y, pos);
    if (StateShift())
        MoveCaretTo(pos, true);
    else
        SetSelStart(pos);
    FSelecting = true;
    SetCaretColFromCaret();
}

// Ends a drag in whatever state it is. The timer is stopped only if it was started, so this may be
// called with no drag going on, as loading does.
void EditorCore::StopSelecting() {
    if (FAutoScrolling) {
        FScreen.StopTimer(AutoScrollTimer);
        FAutoScrolling = false;
    }
    FSelecting = false;
}

void EditorCore::LButtonUp(int x, int y) {
    StopSelecting();
    SetMousePosition(x, y);
}

void EditorCore::RButtonDown(int x, int y) {
    SetMousePosition(x, y);
    DoRightPress();
}

void EditorCore::LButtonDblClk(int x, int y) {
    StopSelecting();
    if (FConsole || x < ScreenGrid().ScreenBegin())
        return;
    int start;
    int length;
    WordAt(GetText(), GetTextSize(), GetCaret(x, y), start, length);
    // The start goes first because the length is measured from it.
    SetSelStart(start);
    SetSelLength(length);
}

void EditorCore::WMMouseMove(int x, int y, bool leftButtonDown) {
    // Kept for AutoScrollTick, which runs from the timer and has no pointer position of its own.
    FMouseX = x;
    FMouseY = y;
    if (FConsole)
        return;
    FScreen.SetMouseShape(x < ScreenGrid().ScreenBegin() ? MouseShape::Arrow : MouseShape::IBeam);
    if (!FSelecting)
        return;
    const bool outside = y < 0 || x < ScreenGrid().ScreenBegin() || y >= FScreen.ClientHeight() ||
                         x >= FScreen.ClientWidth();
    // While the pointer is outside, only the timer extends the selection, so scrolling goes on
    // with the mouse held still. FAutoScrolling keeps further moves from starting the timer again.
    if (outside) {
        if (!FAutoScrolling) {
            FScreen.StartTimer(AutoScrollTimer, 10);
            FAutoScrolling = true;
        }
        return;
    }
    if (FAutoScrolling) {
        FScreen.StopTimer(AutoScrollTimer);
        FAutoScrolling = false;
    }
    if (leftButtonDown) {
        const int pos = GetCaret(x, y);
        NoteRowEnd(x, y, pos);
        SetSelLength(pos - SelStart);
    }
}

bool EditorCore::WMTimer(int id) {
    if (id != AutoScrollTimer)
        return false;
    AutoScrollTick();
    return true;
}

void EditorCore::AutoScrollTick() {
    const int t = ++FAutoScrollTicks;
    const int x = FMouseX;
    const int y = FMouseY;
    const int height = FScreen.ClientHeight();
    const int width = FScreen.ClientWidth();
    const int begin = ScreenGrid().ScreenBegin();
    // The further outside the pointer is, the smaller the divisor.
    if (y < 0) {
        // The caret moves on each tick divisible by `every`: 10 pixels above the window gives
        // (40)/5 = 8, so every eighth tick, and from 41 pixels on it is every tick.
        const int every = std::max(1, (y + 50) / 5);
        if (t % every == 0)
            CaretScroll(-1, true);
    } else if (y >= height) {
        const int every = std::max(1, (height + 20 - y) / 2);
        if (t % every == 0)
            CaretScroll(1, true);
    }
    if (FWordWrap)
        return;
    // Read after the vertical step, which may have moved the caret to another line.
    const int caret = GetCaret();
    const int lineStart = GetBOL(caret);
    if (x < begin) {
        const int every = std::max(1, (x + 20 - begin) * 10 / 15);
        const int offset = caret - lineStart;
        // At most 8 characters, and never past the line start. From offset 30 the caret goes to 22
        // and FLeftCol becomes 22 as well, which puts the caret at the left edge.
        const int step = std::min(offset, 8);
        if (t % every == 0 && step > 0) {
            FLeftCol = offset - step;
            FLayoutValid = false;
            SetSelLength(SelLength - step);
        }
    } else if (x >= width) {
        const int every = std::max(1, (width - x + 20) * 10 / 15);
        const int toEnd = GetLength0(caret);
        // Stops at the line break, so sideways scrolling cannot run into the next line.
        const int step = std::min(toEnd, 8);
        if (t % every == 0 && step > 0) {
            // Puts the new caret in the last column: offset 100 plus 8 with 80 columns gives 29,
            // and 108 - 29 = 79.
            FLeftCol = std::max(0, caret - lineStart + step - GridCols() + 1);
            FLayoutValid = false;
            SetSelLength(SelLength + step);
        }
    }
}

// ----------------------------------------------------------- scroll bars

void EditorCore::VScroll(ScrollCode code, int position) {
    switch (code) {
    case ScrollCode::LineBack:
        Scroll(-1);
        break;
    case ScrollCode::LineForward:
        Scroll(1);
        break;
    case ScrollCode::PageBack:
        Scroll(2 - GridRows());
        break;
    case ScrollCode::PageForward:
        Scroll(GridRows() - 2);
        break;
    case ScrollCode::Track:
    case ScrollCode::ToStart:
    case ScrollCode::ToEnd: {
        // The bar counts lines: the thumb puts that line on top.
        int line = code == ScrollCode::ToStart ? 0
                   : code == ScrollCode::ToEnd ? LineBreaks()
                                               : std::clamp(position, 0, LineBreaks());
        const int start = FBuffer.StartOfLine(line);
        if (start >= 0 && start != FTopRowPos) {
            FTopRowPos = start;
            FTopLine = line;
            FLayoutValid = false;
            PaintText(true);
        }
        break;
    }
    case ScrollCode::Other:
        break;
    }
    // Done even when nothing moved, so that the bar again shows the view's real place.
    SetVScroll();
}

void EditorCore::HScroll(ScrollCode code, int position) {
    if (FWordWrap)
        return;
    int column = FLeftCol;
    switch (code) {
    case ScrollCode::LineBack:
        column -= 1;
        break;
    case ScrollCode::LineForward:
        column = std::min(column + 1, FMaxLineLength);
        break;
    case ScrollCode::PageBack:
        column -= 8;
        break;
    case ScrollCode::PageForward:
        column = std::min(column + 8, FMaxLineLength);
        break;
    case ScrollCode::Track:
        column = std::min(position, FMaxLineLength);
        break;
    case ScrollCode::ToStart:
        column = 0;
        break;
    case ScrollCode::ToEnd:
        column = FMaxLineLength;
        break;
    case ScrollCode::Other:
        break;
    }
    // The lower limit for all cases: a page back from column 3 gives -5 and ends at 0. The upper
    // limit is applied in the forward cases and Track.
    column = std::max(column, 0);
    if (column != FLeftCol) {
        FLeftCol = column;
        FLayoutValid = false;
        PaintText(true);
    }
    SetHScroll();
}

void EditorCore::MouseWheel(int rows, int columns) {
    if (rows != 0)
        Scroll(rows);
    // Sent as an absolute thumb position, so HScroll applies its limits at both ends.
    if (columns != 0 && !FWordWrap)
        HScroll(ScrollCode::Track, FLeftCol + columns);
}

} // namespace editor
