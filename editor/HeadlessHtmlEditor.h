#pragma once

#include "editor/HeadlessScreen.h"
#include "editor/HtmlEditorLogic.h"

namespace editor {

// The HTML editor on a headless screen, for tests and benchmarks: the
// editor logic with its hooks forwarded to HtmlEditorLogic, as THTMLEdit
// does in the desktop program.
class HeadlessHtmlEditor : public HeadlessEditor {
public:
    HeadlessHtmlEditor(int cols = 80, int rows = 25);

    HtmlEditorLogic& Html() { return FHtml; }
    const HtmlEditorLogic& Html() const { return FHtml; }
    bool IsEditorKey(int key, unsigned shift) const override;
    // A right press at a pixel, as the window delivers it.
    void RightPress(int x, int y) { RButtonDown(x, y); }
    // The spelling timer fires.
    void FireOrfoTimer();

protected:
    void HL_Init() override;
    void HL_Build() override;
    bool HL_Insert(int pos, int count) override;
    bool HL_Delete(int pos, int count) override;
    bool HL_Replace(int pos, int count) override;
    void DoSelectionChange() override;
    void DoKeyDown(int& key) override;
    void DoRightPress() override;

private:
    HtmlEditorLogic FHtml;
};

} // namespace editor
