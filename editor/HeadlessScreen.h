#pragma once

#include "editor/EditorCore.h"
#include "editor/ScreenWindow.h"

#include <map>
#include <string>
#include <vector>

namespace editor {

// A screen without a window, for tests and benchmarks: a ready grid of a
// chosen size whose refreshes only collect the changed runs, with an
// in-process clipboard and timers that the caller fires.
class HeadlessScreen : public ScreenWindow {
public:
    // Cells are `cellWidth` x `cellHeight` pixels.
    explicit HeadlessScreen(int cellWidth = 8, int cellHeight = 16);

    CellGrid& Grid() override { return FGrid; }
    void RefreshScreen() override;
    void Repaint() override;
    void SetLeftField(int width) override;
    void SetRightReserv(bool reserve) override;
    void SetCursorPos(int x, int y) override { FGrid.SetCursorCell(x, y); }
    void SetCursorEnabled(bool enabled) override { FCursorEnabled = enabled; }
    void SetScrollBars(TScrollStyle style) override { FScrollStyle = style; }
    void SetScrollBar(bool vertical, const ScrollBarState& state) override;
    int ClientWidth() const override { return FClientWidth; }
    int ClientHeight() const override { return FClientHeight; }
    void StartTimer(int id, int milliseconds) override { FTimers[id] = milliseconds; }
    void StopTimer(int id) override { FTimers.erase(id); }
    void SetMouseShape(MouseShape shape) override { FMouseShape = shape; }
    void SetClipboardText(const LString& text) override {
        FClipboard = text;
        FHasClipboardText = true;
    }
    bool GetClipboardText(LString& text) override;

    // Sets the client area; the grid follows as a full paint would size it.
    void SetClientSize(int width, int height);
    // Text shown in a row of the grid (trailing spaces removed).
    std::string RowText(int row) const;
    bool CursorEnabled() const { return FCursorEnabled; }
    bool TimerRunning(int id) const { return FTimers.count(id) != 0; }
    const ScrollBarState& VerticalBar() const { return FVertical; }
    const ScrollBarState& HorizontalBar() const { return FHorizontal; }
    TScrollStyle ScrollStyle() const { return FScrollStyle; }
    MouseShape CurrentMouseShape() const { return FMouseShape; }
    void ClearClipboard() { FHasClipboardText = false; }
    // Runs painted by the last refresh and the totals so far.
    const std::vector<CellRun>& LastRuns() const { return FLastRuns; }
    int Refreshes() const { return FRefreshes; }
    int FullPaints() const { return FFullPaints; }

protected:
    // Called when a size change resized the grid.
    virtual void GridResized(int oldCols, int oldRows) {}

private:
    void Measure();

    CellGrid FGrid;
    int FClientWidth = 640;
    int FClientHeight = 480;
    bool FCursorEnabled = false;
    TScrollStyle FScrollStyle = ssNone;
    ScrollBarState FVertical;
    ScrollBarState FHorizontal;
    std::map<int, int> FTimers;
    MouseShape FMouseShape = MouseShape::Arrow;
    LString FClipboard;
    bool FHasClipboardText = false;
    std::vector<CellRun> FLastRuns;
    std::array<bool, 256> FJoinsRun{};
    int FRefreshes = 0;
    int FFullPaints = 0;
    bool FMeasuring = false;
    bool FRemeasure = false;
};

// The editor logic on a headless screen.
class HeadlessEditor : public HeadlessScreen, public EditorCore {
public:
    HeadlessEditor(int cols = 80, int rows = 25);
    // Resizes the grid to exactly `cols` text columns and `rows` rows.
    void SetGridSize(int cols, int rows);

protected:
    void GridResized(int oldCols, int oldRows) override { SizeChanged(oldCols, oldRows); }
};

} // namespace editor
