/*
 * Carries out the text operations of an editor: selection, editing, undo, clipboard, highlighting
 * hooks and view settings. An edit passes through InsertText or EraseText into FBuffer, then tells
 * the highlighter through a CallHL method, repaints, is recorded with SetUndo and raises the
 * change events. SelStart is the fixed end of the selection and the caret the moving one, so
 * SelLength may be negative. Edits clear FLayoutValid, and the row tables must not be relied on
 * until the layout is rebuilt. FTopRowPos and FTopLine describe the same top row and are moved
 * together.
 */
#include "editor/EditorCore.h"

#include "base/Errors.h"
#include "editor/WordChars.h"

#include <algorithm>

namespace editor {

EditorCore::EditorCore(ScreenWindow& screen) : FScreen(screen) {
    FScreen.SetMouseShape(MouseShape::IBeam);
    FScreen.SetRightReserv(!FWordWrap);
    FScreen.SetScrollBars(FWordWrap ? ssVertical : ssBoth);
    EnsureRowTables();
    // During construction this reaches EditorCore's own HL_Init, not one of a derived class;
    // HL_Rebuild runs that later.
    HL_Init();
    ScreenGrid().Clear();
}

EditorCore::~EditorCore() = default;

// ---------------------------------------------------------------- access

LString EditorCore::GetSelText() const {
    // The caret may lie before SelStart, so the two ends are put in order first.
    const int a = std::min(SelStart, GetCaret());
    const int b = std::max(SelStart, GetCaret());
    return LString(GetText() + a, b - a);
}

TextPoint EditorCore::GetCaretPos() const {
    return PosToLP(GetCaret());
}

TextPoint EditorCore::PosToLP(int pos) const {
    pos = std::clamp(pos, 0, GetTextSize());
    return {pos - GetBOL(pos), FBuffer.LineOf(pos)};
}

TextPoint EditorCore::PosToLP(int from, int pos) const {
    pos = std::clamp(pos, 0, GetTextSize());
    from = std::clamp(from, 0, pos);
    return {pos - GetBOL(pos), CountLineBreaks(GetText() + from, pos - from)};
}

int EditorCore::Position(int line, int col) const {
    const int start = FBuffer.StartOfLine(line);
    if (start < 0 || col < 0)
        return -1;
    // The sum is made in 64 bits so that a huge column cannot overflow. The column is checked
    // against the end of the text, not of the line: in "ab\ncd", column 4 of the first line gives
    // position 4.
    const long long pos = static_cast<long long>(start) + col;
    return pos > GetTextSize() ? -1 : static_cast<int>(pos);
}

// ------------------------------------------------------------- selection

void EditorCore::SetSelStart(int pos) {
    pos = std::clamp(pos, 0, GetTextSize());
    // Closes the open undo record, so what is typed after a caret move starts a new one.
    UndoSplit();
    SetSelStartNSU(pos);
    SetCaretColFromCaret();
}

// Moves the caret without closing the undo record, which lets Insert and Replace go on in the same
// one. The events are raised just when the position or the selection really changes.
void EditorCore::SetSelStartNSU(int pos) {
    pos = std::clamp(pos, 0, GetTextSize());
    if (pos == SelStart && SelLength == 0) {
        ViewCaret(false);
        return;
    }
    SelStart = pos;
    SelLength = 0;
    ViewCaret(true);
    DoSelectionChange();
    DoCaretPosChange();
}

void EditorCore::SetSelLength(int length) {
    if (length == SelLength)
        return;
    // Keeps the caret inside the text on both sides: with SelStart 3 in a text of 10, the length
    // may run from -3 to 7.
    length = std::clamp(length, -SelStart, GetTextSize() - SelStart);
    SelLength = length;
    ViewCaret(true);
    DoSelectionChange();
    DoCaretPosChange();
}

void EditorCore::SelectAll() {
    SelStart = 0;
    SetSelLength(GetTextSize());
    // SetSelLength returns early when the length is already right, so the caret event is raised
    // here as well.
    DoCaretPosChange();
}

// --------------------------------------------------------------- editing

int EditorCore::InsertText(int pos, std::string_view text) {
    const int before = FBuffer.LineBreaks();
    const int count = FBuffer.Insert(pos, text, FDefAttr);
    FLayoutValid = false;
    FLineRows.Edited(pos);
    // Text put in above the top row shifts that row's position, so the screen keeps showing the
    // same text. Three characters with one line break before position 100 move the top to 103 and
    // one line down.
    if (pos < FTopRowPos) {
        FTopRowPos += count;
        FTopLine += FBuffer.LineBreaks() - before;
    }
    return count;
}

LString EditorCore::EraseText(int pos, int count) {
    const int before = FBuffer.LineBreaks();
    LString removed = FBuffer.Erase(pos, count);
    FLayoutValid = false;
    FLineRows.Edited(pos);
    if (pos < FTopRowPos) {
        // With the top row at 100, erasing 10 characters at 50 moves it to 90. Erasing 10 at 95
        // cuts into the row itself and takes the other branch.
        if (pos + count <= FTopRowPos) {
            FTopRowPos -= count;
            FTopLine -= before - FBuffer.LineBreaks();
        } else {
            // The top row's text is gone: show the row where the cut is.
            FTopRowPos = RowStartContaining(pos);
            UpdateTopLine();
        }
    }
    return removed;
}

int EditorCore::Insert0(std::string_view text) {
    return InsertText(GetCaret(), text);
}

void EditorCore::Insert(std::string_view text, bool undo) {
    ViewCaret(false);
    const int at = GetCaret();
    const int count = Insert0(text);
    if (count == 0)
        return;
    // The highlighter sets the attributes of the new text before the caret move below brings it
    // into view.
    CallHL_Insert(at, count);
    if (undo)
        SetUndo(SelStart, SelLength, at, LString(), LString(GetText() + at, count));
    // The record stays open, so typed characters merge.
    SetSelStartNSU(at + count);
    DoChange();
}

void EditorCore::SetSelTextBuf(std::string_view text, bool undo) {
    if (SelLength == 0) {
        Insert(text, undo);
        return;
    }
    const int a = std::min(SelStart, GetCaret());
    const int b = std::max(SelStart, GetCaret());
    // The old selection is kept for the undo record, because it is overwritten before the record
    // is made. Removed and inserted text share one record, so a single undo step brings the old
    // text back.
    const int oldSelStart = SelStart;
    const int oldSelLength = SelLength;
    const LString removed = EraseText(a, b - a);
    // Reported before the new text goes in, while the buffer matches the deletion the highlighter
    // is told of.
    CallHL_Delete(a, b - a);
    SelStart = a;
    SelLength = 0;
    const int count = Insert0(text);
    CallHL_Insert(a, count);
    PaintText(true);
    if (undo)
        SetUndo(oldSelStart, oldSelLength, a, removed, LString(GetText() + a, count));
    // Closes the record: a replaced selection is always a record of its own.
    SetSelStart(a + count);
    DoChange();
    DoCaretPosChange();
}

void EditorCore::Replace(char ch) {
    if (ch == 0)
        return;
    if (ch == '\r')
        ch = '\n';
    ViewCaret(false);
    const int caret = GetCaret();
    if (caret > GetTextSize())
        AssertionFailure("Caret<=FText.Length()", "LEdit", __LINE__);
    // GetLine and the row tables used below need a valid layout.
    EnsureLayout();
    const int row = GetLine(caret);
    // A row without a start counts as ended, so the character is inserted.
    const bool atRowEnd = RowStart(row) < 0 || caret - RowStart(row) == RowLength(row);
    if (caret < GetTextSize() && !atRowEnd && ch != '\n' && FBuffer.At(caret) != '\n') {
        const LString old(FBuffer.At(caret));
        FBuffer.Overwrite(caret, ch);
        FLayoutValid = false;
        FLineRows.Edited(caret);
        CallHL_Replace(caret, 1);
        PaintText(true);
        SetUndo(SelStart, SelLength, caret, old, LString(ch));
        SetSelStartNSU(caret + 1);
        DoChange();
        return;
    }
    // Overwriting never replaces a line break nor reaches past a row's end.
    Insert(std::string_view(&ch, 1), true);
}

void EditorCore::BkSpace() {
    if (SelLength != 0)
        AssertionFailure("SelLength==0", "LEdit", __LINE__);
    const int s = SelStart;
    if (s == 0)
        return;
    const LString old(FBuffer.At(s - 1));
    // SelStart is moved by hand and Delete is told not to record. The record made here holds the
    // caret as it was before the key: from 5, the change lies at 4 and undo puts the caret back at
    // 5.
    SelStart = s - 1;
    Delete(1, false);
    ViewCaret(true);
    SetUndo(s, 0, s - 1, old, LString());
    DoChange();
}

void EditorCore::Delete(int count, bool undo) {
    if (count <= 0)
        return;
    if (SelLength != 0) {
        // Deleting works at the caret; a selection is given up first.
        SelStart = GetCaret();
        SelLength = 0;
    }
    const int at = SelStart;
    count = std::min(count, GetTextSize() - at);
    if (count <= 0)
        return;
    // Whether the deletion lies wholly below the last screen row.
    const int last = GridRows() - 1;
    // Worked out before EraseText, which clears FLayoutValid.
    const bool belowScreen =
        FLayoutValid && RowStart(last) >= 0 && at > RowStart(last) + RowLength(last);
    const int topBefore = FTopRowPos;
    const LString removed = EraseText(at, count);
    const bool outside = CallHL_Delete(at, count);
    // The light repaint needs a highlighter that returned false, a cut after the top row's start
    // and a top row that stayed. In the other cases the top line is worked out again and the whole
    // view painted.
    if (!outside && at > topBefore && FTopRowPos == topBefore) {
        if (belowScreen) {
            // The screen shows nothing that moved; only the bar changes.
            FLayoutValid = true;
            SetVScroll();
        } else {
            PaintText(true);
        }
    } else {
        FTopRowPos = std::min(FTopRowPos, GetTextSize());
        UpdateTopLine();
        FLayoutValid = false;
        PaintText(false);
        ViewCaret(true);
    }
    if (undo)
        SetUndo(at, 0, at, removed, LString());
    SetCaretColFromCaret();
    DoChange();
}

void EditorCore::ClearSelection() {
    const int a = std::min(SelStart, GetCaret());
    const int b = std::max(SelStart, GetCaret());
    const int oldSelStart = SelStart;
    const int oldSelLength = SelLength;
    SelStart = a;
    SelLength = 0;
    // Copied before Delete, which returns nothing. Delete does not record here, since its record
    // would lack the selection that undo has to restore.
    const LString removed(GetText() + a, b - a);
    Delete(b - a, false);
    SetUndo(oldSelStart, oldSelLength, a, removed, LString());
    UndoSplit();
    DoChange();
    DoSelectionChange();
    DoCaretPosChange();
}

void EditorCore::SetReplaceMode(bool replace) {
    if (replace == FReplaceMode)
        return;
    FReplaceMode = replace;
    if (OnReplaceModeChange)
        OnReplaceModeChange();
    // Text typed before and after the switch goes into separate undo records.
    UndoSplit();
}

// ------------------------------------------------------------------ undo

void EditorCore::SetUndo(int selStart, int selLength, int pos, const LString& oldText,
                         const LString& newText) {
    FUndo.Record(selStart, selLength, pos, oldText, newText);
}

// Undo takes two steps when the caret is elsewhere. For "cat" replaced by "horse" at 10 the change
// ends at 15: the first call moves the caret there, the next one swaps the words back.
void EditorCore::Undo() {
    const UndoItem* head = FUndo.Current();
    if (!head)
        return;
    const int end = head->Pos + head->NewText.Length();
    if (GetCaret() != end) {
        // The first Undo away from the change shows where it happened.
        SetSelStart(end);
        return;
    }
    // A copy, so that the calls below may touch the undo list without harm to the values in use.
    const UndoItem item = *head;
    SetSelStart(item.Pos);
    EraseText(item.Pos, item.NewText.Length());
    CallHL_Delete(item.Pos, item.NewText.Length());
    Insert0(item.OldText.View());
    CallHL_Insert(item.Pos, item.OldText.Length());
    // The selection is restored after the text, because its limits depend on the new text size,
    // and SelLength after SelStart, on which its own limits rest.
    SelStart = std::clamp(item.SelStart, 0, GetTextSize());
    SelLength = std::clamp(item.SelLength, -SelStart, GetTextSize() - SelStart);
    FUndo.StepBack();
    PaintText(false);
    ViewCaret(true);
    DoChange();
    DoSelectionChange();
}

void EditorCore::Redo() {
    const UndoItem* next = FUndo.NextToRedo();
    if (!next)
        return;
    const UndoItem item = *next;
    // The change is repeated when the selection equals the one recorded before it, which is how
    // Undo leaves it. Otherwise this call just restores that selection.
    if (SelStart == item.SelStart && SelLength == item.SelLength) {
        SelStart = item.Pos;
        SelLength = 0;
        // For a pure insertion the old text is empty and Delete returns at once. Neither call
        // records, since the item is already in the list and StepForward moves past it.
        Delete(item.OldText.Length(), false);
        Insert(item.NewText.View(), false);
        FUndo.StepForward();
        DoChange();
        DoCaretPosChange();
    } else {
        // The next Redo performs the change.
        SetSelStart(item.SelStart);
        SetSelLength(item.SelLength);
    }
}

// ------------------------------------------------------------- clipboard

void EditorCore::CopyToClipboard() {
    FScreen.SetClipboardText(GetSelText());
}

void EditorCore::CutToClipboard() {
    CopyToClipboard();
    ClearSelection();
}

void EditorCore::PasteFromClipboard() {
    LString text;
    if (!FScreen.GetClipboardText(text))
        return;
    SetSelTextBuf(text.View(), true);
}

// ------------------------------------------------------- repaint control

void EditorCore::BeginUpdate() {
    // Calls may be nested: the EndUpdate that brings the count back to 0 paints, and a surplus
    // EndUpdate does nothing.
    ++FUpdateCount;
    FScreen.SetCursorEnabled(false);
}

void EditorCore::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        PaintText(true);
}

// ---------------------------------------------------------- highlighting

void EditorCore::HL_Init() {}

void EditorCore::HL_Build() {
    FBuffer.FillAttr(0, GetTextSize(), FDefAttr);
}

bool EditorCore::HL_Insert(int pos, int count) {
    FBuffer.FillAttr(pos, count, FDefAttr);
    return false;
}

// The remaining characters keep their attributes. False lets Delete use its light repaint; an
// override that returns true makes it paint everything.
bool EditorCore::HL_Delete(int, int) {
    return false;
}

bool EditorCore::HL_Replace(int pos, int count) {
    FBuffer.FillAttr(pos, count, FDefAttr);
    return false;
}

void EditorCore::CallHL_Init() {
    // The qualified call goes past an override in a derived class, so with highlighting off the
    // plain version runs. The other CallHL methods choose the same way, and edits should go
    // through them.
    FHLEnabled ? HL_Init() : EditorCore::HL_Init();
}

void EditorCore::CallHL_Build() {
    FHLEnabled ? HL_Build() : EditorCore::HL_Build();
}

bool EditorCore::CallHL_Insert(int pos, int count) {
    return FHLEnabled ? HL_Insert(pos, count) : EditorCore::HL_Insert(pos, count);
}

bool EditorCore::CallHL_Delete(int pos, int count) {
    return FHLEnabled ? HL_Delete(pos, count) : EditorCore::HL_Delete(pos, count);
}

bool EditorCore::CallHL_Replace(int pos, int count) {
    return FHLEnabled ? HL_Replace(pos, count) : EditorCore::HL_Replace(pos, count);
}

void EditorCore::HL_Rebuild() {
    CallHL_Init();
    CallHL_Build();
    FLayoutValid = false;
    PaintText(false);
    FScreen.Repaint();
}

void EditorCore::SetHLEnabled(bool enabled) {
    if (enabled == FHLEnabled)
        return;
    FHLEnabled = enabled;
    // Every attribute is rebuilt, as those in the buffer come from the version used until now.
    CallHL_Build();
    if (ScreenGrid().Ready())
        PaintText(true);
}

void EditorCore::AfterLoad() {}
void EditorCore::BeforeSave() {}
void EditorCore::DoKeyDown(int&) {}
void EditorCore::DoRightPress() {}

void EditorCore::DoCaretPosChange() {
    if (OnCaretPosChange)
        OnCaretPosChange();
}

void EditorCore::DoSelectionChange() {
    if (OnSelectionChange)
        OnSelectionChange();
}

void EditorCore::DoChange() {
    if (OnChange)
        OnChange();
}

// ------------------------------------------------------------ properties

void EditorCore::SetWordWrap(bool wrap) {
    if (wrap == FWordWrap)
        return;
    FLeftCol = 0;
    FScreen.SetRightReserv(!wrap);
    FWordWrap = wrap;
    FScreen.SetScrollBars(wrap ? ssVertical : ssBoth);
    // Row starts differ between the two modes, so the view goes back to the start of the text,
    // which begins a row in both.
    FTopLine = 0;
    FTopRowPos = 0;
    FLayoutValid = false;
    if (ScreenGrid().Ready())
        PaintText(FUpdateCount == 0);
}

void EditorCore::SetTabSize(int size) {
    // Sizes outside 1 to 49 become 4 before the comparison, so 0 or 50 changes nothing when the
    // size is already 4.
    if (size < 1 || size > 49)
        size = 4;
    if (size == FTabSize)
        return;
    FTabSize = size;
    FLayoutValid = false;
    if (ScreenGrid().Ready())
        PaintText(true);
}

void EditorCore::SetLineNum(bool numbers) {
    if (numbers == FLineNum)
        return;
    FLineNum = numbers;
    PaintText(true);
}

int EditorCore::GetTopPos() const {
    const int offset = GetFPos(FTopRowPos, FLeftCol);
    // A negative offset from GetFPos means it found no position for that column in the top row;
    // the value of GetLength0 is used then.
    return FTopRowPos + (offset >= 0 ? offset : GetLength0(FTopRowPos));
}

void EditorCore::SetTopPos(int pos) {
    pos = std::clamp(pos, 0, GetTextSize());
    FLayoutValid = false;
    if (FWordWrap) {
        FTopRowPos = RowStartContaining(pos);
    } else {
        FTopRowPos = GetBOL(pos);
        // Without wrapping, pos becomes the top left corner: 57 in a line that starts at 50 gives
        // a left column of 7. With wrapping, the row that holds pos is shown from its start.
        FLeftCol = pos - FTopRowPos;
    }
    UpdateTopLine();
    PaintText(true);
}

void EditorCore::SetConsole(bool console) {
    if (console == FConsole)
        return;
    FConsole = console;
    if (!console)
        SelLength = 0;
}

int EditorCore::WordLeft(int pos) const {
    return editor::WordLeft(GetText(), std::clamp(pos, 0, GetTextSize()));
}

int EditorCore::WordRight(int pos) const {
    return editor::WordRight(GetText(), GetTextSize(), std::clamp(pos, 0, GetTextSize()));
}

bool EditorCore::IsBlankChar(char ch) {
    return editor::IsBlankChar(ch);
}

} // namespace editor
