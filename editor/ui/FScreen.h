#pragma once

#include "editor/CellGrid.h"
#include "editor/ScreenWindow.h"
#include "editor/ui/ScreenFont.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRegion>
#include <map>
#include <memory>
#include <vector>

class QPainter;

// A character-cell screen: a grid of cells with a character, a colour
// attribute and a selection flag each, painted incrementally (only cells
// that changed since they were last painted), with a blinking 2-pixel bar
// cursor, an optional left field and a small set of virtual operations that
// turn window events into cell and pixel terms for a subclass.
//
// Painting happens in paintEvent only: RefreshScreen collects the changed
// runs and repaints exactly their rectangles at once; the opaque viewport
// keeps every other pixel as it was painted.
class TFCustomScreen : public QAbstractScrollArea, public editor::ScreenWindow {
    Q_OBJECT

public:
    explicit TFCustomScreen(QWidget* parent = nullptr);
    ~TFCustomScreen() override;

    // Colours (0x00BBGGRR) and styles of the 256 attributes.
    void SetColors(int attr, editor::Colour colour) { FGrid.SetColors(attr, colour); }
    editor::Colour GetColors(int attr) const { return FGrid.GetColors(attr); }
    editor::Colour* GetBkgColors() { return FGrid.GetBkgColors(); }
    void SetAttr(int attr, uint8_t style) { FGrid.SetAttr(attr, style); }
    static void GetInvColor(editor::Colour& text, editor::Colour& back);

    // The font: a face name and the cell height in pixels (0: the font's
    // default size). Both take effect at the next full paint.
    void SetFontName(const LString& name);
    const LString& GetFontName() const { return FFontName; }
    void SetFontSize(int cellHeight);
    int GetFontSize() const { return FFontSize; }
    QFont GetFont() const { return ScreenFont::Make(FFontName, FFontSize); }

    // ScreenWindow.
    editor::CellGrid& Grid() override { return FGrid; }
    void RefreshScreen() override;
    void Repaint() override;
    void SetLeftField(int width) override;
    void SetRightReserv(bool reserve) override;
    void SetCursorPos(int x, int y) override;
    void SetCursorEnabled(bool enabled) override;
    void SetScrollBars(editor::TScrollStyle style) override;
    void SetScrollBar(bool vertical, const editor::ScrollBarState& state) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
    void SetMouseShape(editor::MouseShape shape) override;
    void SetClipboardText(const LString& text) override;
    bool GetClipboardText(LString& text) override;

    void SetCursorX(int x) { SetCursorPos(x, FGrid.CursorY()); }
    void SetCursorY(int y) { SetCursorPos(FGrid.CursorX(), y); }
    bool GetCursorEnabled() const { return FCursorEnabled; }
    // The blinking itself (runs while the control has the focus).
    void SetICursorEnabled(bool enabled);
    bool CursorShown() const { return FCursorShown; }
    bool CursorBlinking() const { return FICursorEnabled; }
    int ScreenBegin() const { return FGrid.ScreenBegin(); }
    void GetScreenPos(int x, int y, int& row, int& column) const {
        FGrid.GetScreenPos(x, y, row, column);
    }
    // Pixel rectangle of the cursor bar.
    QRect CursorRect() const;

    // What was painted, for tests of the incremental rule.
    struct PaintStatistics {
        int fullPaints = 0;
        int refreshes = 0;
        int cursorPaints = 0;
        QRegion lastRefreshRegion;
    };
    const PaintStatistics& Statistics() const { return FStatistics; }

protected:
    // The grid got a new size (found at a full paint).
    virtual void SizeChanged(int oldCols, int oldRows);
    // A typed character in the program's code page; 0 when handled.
    virtual void SKeyPress(char& ch);
    // A key as a Windows virtual-key number; 0 when handled.
    virtual void SKeyDown(int& key);
    virtual void LButtonDown(int x, int y);
    virtual void RButtonDown(int x, int y);
    virtual void LButtonUp(int x, int y);
    virtual void LButtonDblClk(int x, int y);
    virtual void WMMouseMove(int x, int y, bool leftButtonDown);
    // A timer started by StartTimer; false when not handled.
    virtual bool WMTimer(int id);
    virtual void VScroll(editor::ScrollCode code, int position);
    virtual void HScroll(editor::ScrollCode code, int position);
    virtual void MouseWheel(int rows, int columns);
    // Paints the left field `width` pixels wide; `incremental` paints only
    // what changed since the last call.
    virtual void PaintLeftField(QPainter& painter, int width, int height, bool incremental);
    // Whether an incremental left-field paint would draw anything.
    virtual bool LeftFieldNeedsRefresh() const { return false; }
    // Keys this control takes before menu shortcuts and focus navigation.
    virtual bool ClaimsKey(int key, unsigned shift) const;
    // Draws program text in cells from pixel x, baseline y, in the pen's
    // colour; characters the font lacks are drawn with a fallback font.
    void DrawCells(QPainter& painter, int x, int baseline, const char* chars, int count);
    // Modifiers and buttons of the event being handled.
    unsigned CurrentShiftState() const { return FShiftState; }
    const ScreenFont* CurrentFont() const { return FFont.get(); }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    enum class PaintKind { Full, Refresh, Cursor };

    void FullPaint(QPainter& painter);
    void PaintRuns(QPainter& painter, const std::vector<editor::CellRun>& runs);
    void XorCursor(QPainter& painter);
    QRect RunRect(const editor::CellRun& run) const;
    void EnsureFont();
    void ToggleCursor();
    bool CanPaint() const;
    void OnScrollAction(bool vertical, int action);
    // Typed text through the code page; characters it lacks are refused.
    bool TypeText(const QString& text);

    editor::CellGrid FGrid;
    LString FFontName = "Fixedsys";
    int FFontSize = 0;
    std::unique_ptr<ScreenFont> FFont;
    bool FFontStale = true;
    editor::TScrollStyle FScrollBars = editor::ssNone;
    editor::ScrollBarState FBarState[2];
    bool FCursorShown = false;
    bool FICursorEnabled = false;
    bool FCursorEnabled = true;
    bool FPainting = false;
    bool FGeometryChangedWhilePainting = false;
    QBasicTimer FBlinkTimer;
    std::map<int, QBasicTimer> FTimers;
    unsigned FShiftState = 0;
    int FWheelVertical = 0;
    int FWheelHorizontal = 0;
    editor::MouseShape FMouseShape = editor::MouseShape::Arrow;

    // The paint RefreshScreen or the cursor asked for.
    PaintKind FRequestKind = PaintKind::Full;
    QRegion FRequestRegion;
    QRegion FRunsRegion;
    std::vector<editor::CellRun> FPendingRuns;
    PaintStatistics FStatistics;
};
