/*
 * Passes editor events to FHtml. Text changes, keys, selection changes and right presses arrive
 * through overridden hooks, while the spelling timer is fired by the caller and ignored unless
 * running.
 */
#include "editor/HeadlessHtmlEditor.h"

namespace editor {

HeadlessHtmlEditor::HeadlessHtmlEditor(int cols, int rows)
    : HeadlessEditor(cols, rows), FHtml(*this, Buffer(), *this) {
    // Called here because virtual calls made in the base constructors cannot reach this class's
    // override, and FHtml does not exist until they finish.
    HL_Init();
}

bool HeadlessHtmlEditor::IsEditorKey(int key, unsigned shift) const {
    return EditorCore::IsEditorKey(key, shift) || FHtml.ClaimsKey(key, shift);
}

void HeadlessHtmlEditor::DoRightPress() {
    FHtml.RMouseDown();
}

void HeadlessHtmlEditor::FireOrfoTimer() {
    if (TimerRunning(HtmlEditorLogic::OrfoTimer))
        FHtml.OnOrfoTimer();
}

void HeadlessHtmlEditor::HL_Init() {
    FHtml.Init();
}

void HeadlessHtmlEditor::HL_Build() {
    FHtml.Build();
}

bool HeadlessHtmlEditor::HL_Insert(int pos, int count) {
    return FHtml.Change(pos, count);
}

bool HeadlessHtmlEditor::HL_Delete(int pos, int count) {
    return FHtml.Change(pos, 0);
}

bool HeadlessHtmlEditor::HL_Replace(int pos, int count) {
    return FHtml.Change(pos, count);
}

void HeadlessHtmlEditor::DoSelectionChange() {
    FHtml.SelectionChanged();
    EditorCore::DoSelectionChange();
}

void HeadlessHtmlEditor::DoKeyDown(int& key) {
    FHtml.KeyDown(key);
}

} // namespace editor
