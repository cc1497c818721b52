#pragma once

#include "editor/EditorCore.h"
#include "editor/ui/FScreen.h"

#include <functional>

// The editor control: the editor logic (EditorCore) shown in a
// character-cell screen, with line numbers in the left field. Subclasses
// colour the text through the highlighting hooks of EditorCore.
class TLEdit : public TFCustomScreen, public editor::EditorCore {
    Q_OBJECT

public:
    explicit TLEdit(QWidget* parent = nullptr);

    // Font face and cell height in pixels, applied with a full repaint.
    void SetEditorFont(const LString& name, int cellHeight);

    // Fired for left and right presses after the editor's own handling.
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
    // Focus gained and lost.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

protected:
    void SizeChanged(int oldCols, int oldRows) override;
    void SKeyPress(char& ch) override;
    void SKeyDown(int& key) override;
    void LButtonDown(int x, int y) override;
    void RButtonDown(int x, int y) override;
    void LButtonUp(int x, int y) override;
    void LButtonDblClk(int x, int y) override;
    void WMMouseMove(int x, int y, bool leftButtonDown) override;
    bool WMTimer(int id) override;
    void VScroll(editor::ScrollCode code, int position) override;
    void HScroll(editor::ScrollCode code, int position) override;
    void MouseWheel(int rows, int columns) override;
    void PaintLeftField(QPainter& painter, int width, int height, bool incremental) override;
    bool LeftFieldNeedsRefresh() const override { return LeftFieldChanged(); }
    bool ClaimsKey(int key, unsigned shift) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
