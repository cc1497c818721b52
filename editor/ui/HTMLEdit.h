#pragma once

#include "editor/HtmlEditorLogic.h"
#include "editor/ui/LEdit.h"

// The editor control for HTML pages and macro sources: tags, quoted values,
// comments and scripts in their own colours, misspelt words underlined, the
// alignment of the tag at the caret, and the bracket keys. The behaviour is
// HtmlEditorLogic's; this class wires it into the widget.
class THTMLEdit : public TLEdit {
    Q_OBJECT

public:
    explicit THTMLEdit(QWidget* parent = nullptr);

    editor::HtmlEditorLogic& Html() { return FHtml; }
    const editor::HtmlEditorLogic& Html() const { return FHtml; }
    bool SetTagAlign(const LString& value) { return FHtml.SetTagAlign(value); }
    void SetOrfoEnabled(bool enabled) { FHtml.SetOrfoEnabled(enabled); }
    // The misspelt word under the last right press, shared by all HTML
    // editors; the main window's text menu offers to add it.
    static LString& WordToAdd() { return editor::HtmlEditorLogic::WordToAdd; }

    bool IsEditorKey(int key, unsigned shift) const override;

protected:
    void HL_Init() override;
    void HL_Build() override;
    bool HL_Insert(int pos, int count) override;
    bool HL_Delete(int pos, int count) override;
    bool HL_Replace(int pos, int count) override;
    void DoSelectionChange() override;
    void DoKeyDown(int& key) override;
    void DoRightPress() override;
    bool WMTimer(int id) override;

private:
    editor::HtmlEditorLogic FHtml;
};
