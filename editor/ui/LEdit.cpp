/*
 * Joins the cell screen, which receives window events and paints, to EditorCore, which holds the
 * editing behaviour and draws through the ScreenWindow interface. Screen events arrive in the
 * overrides here and go on to the core's methods of the same name. Key and mouse handlers first
 * copy the modifier state across, because the core's calls carry only keys or coordinates.
 */
#include "editor/ui/LEdit.h"

#include <QPainter>

namespace {

const QColor LeftFieldColour(0xC0, 0xC0, 0xC0);

} // namespace

TLEdit::TLEdit(QWidget* parent)
    : TFCustomScreen(parent), EditorCore(static_cast<editor::ScreenWindow&>(*this)) {
    resize(120, 100);
}

void TLEdit::SetEditorFont(const LString& name, int cellHeight) {
    SetFontName(name);
    SetFontSize(cellHeight);
    // The setters only record the font; the full repaint puts it to use.
    Repaint();
}

void TLEdit::SizeChanged(int oldCols, int oldRows) {
    EditorCore::SizeChanged(oldCols, oldRows);
}

void TLEdit::SKeyPress(char& ch) {
    SetShiftState(CurrentShiftState());
    EditorCore::SKeyPress(ch);
    // Zero marks the character as handled, whatever the core left in it. SKeyDown differs: there
    // the core's own result in key stands.
    ch = 0;
}

void TLEdit::SKeyDown(int& key) {
    SetShiftState(CurrentShiftState());
    EditorCore::SKeyDown(key);
}

void TLEdit::LButtonDown(int x, int y) {
    SetShiftState(CurrentShiftState());
    EditorCore::LButtonDown(x, y);
    // The callback runs after the core has processed the press.
    if (OnMouseDown)
        OnMouseDown(Qt::LeftButton, x, y);
}

void TLEdit::RButtonDown(int x, int y) {
    SetShiftState(CurrentShiftState());
    EditorCore::RButtonDown(x, y);
    if (OnMouseDown)
        OnMouseDown(Qt::RightButton, x, y);
}

void TLEdit::LButtonUp(int x, int y) {
    SetShiftState(CurrentShiftState());
    EditorCore::LButtonUp(x, y);
}

void TLEdit::LButtonDblClk(int x, int y) {
    SetShiftState(CurrentShiftState());
    EditorCore::LButtonDblClk(x, y);
}

void TLEdit::WMMouseMove(int x, int y, bool leftButtonDown) {
    SetShiftState(CurrentShiftState());
    EditorCore::WMMouseMove(x, y, leftButtonDown);
}

bool TLEdit::WMTimer(int id) {
    return EditorCore::WMTimer(id);
}

void TLEdit::VScroll(editor::ScrollCode code, int position) {
    EditorCore::VScroll(code, position);
}

void TLEdit::HScroll(editor::ScrollCode code, int position) {
    EditorCore::HScroll(code, position);
}

void TLEdit::MouseWheel(int rows, int columns) {
    EditorCore::MouseWheel(rows, columns);
}

bool TLEdit::ClaimsKey(int key, unsigned shift) const {
    // IsEditorKey is virtual, so a subclass that adds keys there also gets them ahead of menu
    // shortcuts.
    return IsEditorKey(key, shift);
}

void TLEdit::PaintLeftField(QPainter& painter, int width, int height, bool incremental) {
    std::vector<editor::LeftFieldRow> rows;
    LeftFieldChanges(incremental, rows);
    const ScreenFont* font = CurrentFont();
    if (!font)
        return;
    const int cellHeight = Grid().CharHeight();
    painter.setFont(font->Font());
    painter.setPen(Qt::black);
    for (const editor::LeftFieldRow& row : rows) {
        const int top = row.row * cellHeight;
        painter.fillRect(0, top, width, cellHeight, LeftFieldColour);
        if (row.line >= 0) {
            const LString number(row.line + 1);
            DrawCells(painter, 0, top + font->Ascent(), number.Data(), number.Length());
        }
    }
    // Below the last row, if the window is taller than the grid.
    const int gridBottom = Grid().Rows() * cellHeight;
    // Ten rows of 16 in a window 170 high leave a strip of 10 pixels. Incremental paints skip it,
    // as it holds no rows that could change.
    if (!incremental && gridBottom < height)
        painter.fillRect(0, gridBottom, width, height - gridBottom, LeftFieldColour);
}

void TLEdit::focusInEvent(QFocusEvent* event) {
    // The screen handles the focus change first, so OnEnter finds that done.
    TFCustomScreen::focusInEvent(event);
    if (OnEnter)
        OnEnter();
}

void TLEdit::focusOutEvent(QFocusEvent* event) {
    TFCustomScreen::focusOutEvent(event);
    if (OnExit)
        OnExit();
}
