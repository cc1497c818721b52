/*
 * Hands the editor's highlighting, selection, key and timer hooks to FHtml, which does the HTML
 * work on the buffer and screen it was built with.
 */
#include "editor/ui/HTMLEdit.h"

THTMLEdit::THTMLEdit(QWidget* parent)
    : TLEdit(parent), FHtml(*this, Buffer(), static_cast<editor::ScreenWindow&>(*this)) {
    // Called here because a virtual call in the base constructor would not reach this class, and
    // FHtml is built after that base.
    HL_Init();
}

bool THTMLEdit::IsEditorKey(int key, unsigned shift) const {
    return TLEdit::IsEditorKey(key, shift) || FHtml.ClaimsKey(key, shift);
}

void THTMLEdit::HL_Init() {
    FHtml.Init();
}

void THTMLEdit::HL_Build() {
    FHtml.Build();
}

bool THTMLEdit::HL_Insert(int pos, int count) {
    return FHtml.Change(pos, count);
}

// A deletion leaves no new text at pos, so the length passed on is 0 whatever count is.
bool THTMLEdit::HL_Delete(int pos, int count) {
    return FHtml.Change(pos, 0);
}

bool THTMLEdit::HL_Replace(int pos, int count) {
    return FHtml.Change(pos, count);
}

void THTMLEdit::DoSelectionChange() {
    FHtml.SelectionChanged();
    TLEdit::DoSelectionChange();
}

void THTMLEdit::DoKeyDown(int& key) {
    FHtml.KeyDown(key);
}

void THTMLEdit::DoRightPress() {
    FHtml.RMouseDown();
}

bool THTMLEdit::WMTimer(int id) {
    if (id != editor::HtmlEditorLogic::OrfoTimer)
        return TLEdit::WMTimer(id);
    FHtml.OnOrfoTimer();
    return true;
}
