/*
 * Stands in for a window by keeping the grid, scroll bars and clipboard in memory. A size or field
 * change leads to Measure, which resizes the grid and, through GridResized, makes the editor lay
 * out its text again. Refreshes collect changed runs in FLastRuns instead of drawing them.
 */
#include "editor/HeadlessScreen.h"

namespace editor {

HeadlessScreen::HeadlessScreen(int cellWidth, int cellHeight) {
    FGrid.SetCellSize(cellWidth, cellHeight);
    FJoinsRun.fill(true);
    Measure();
}

void HeadlessScreen::Measure() {
    // What a full paint does to the grid's size.
    if (FMeasuring) {
        // The geometry changed during the paint: the window paints again.
        FRemeasure = true;
        return;
    }
    FMeasuring = true;
    // A layout run by GridResized can change the left field, which sets FRemeasure and calls for
    // another pass. The limit of 4 ends the loop if the size never settles.
    for (int pass = 0; pass < 4; ++pass) {
        FRemeasure = false;
        int cols;
        int rows;
        FGrid.GridSizeFor(FClientWidth, FClientHeight, cols, rows);
        FGrid.SetReady(true);
        const int oldCols = FGrid.Cols();
        const int oldRows = FGrid.Rows();
        if (FGrid.Resize(cols, rows))
            GridResized(oldCols, oldRows);
        if (!FRemeasure)
            break;
    }
    // Forgetting the painted state first makes the collected runs those of a full paint.
    FGrid.ForgetPainted();
    FLastRuns.clear();
    FGrid.TakeChangedRuns(FJoinsRun, FLastRuns);
    ++FFullPaints;
    FMeasuring = false;
}

void HeadlessScreen::RefreshScreen() {
    // While measuring, the runs are left for Measure to collect at its end.
    if (!FGrid.Ready() || FMeasuring)
        return;
    FLastRuns.clear();
    FGrid.TakeChangedRuns(FJoinsRun, FLastRuns);
    ++FRefreshes;
}

void HeadlessScreen::Repaint() {
    if (FGrid.Ready())
        Measure();
}

void HeadlessScreen::SetLeftField(int width) {
    if (width == FGrid.LeftField())
        return;
    FGrid.SetLeftField(width);
    if (FMeasuring)
        FRemeasure = true;
    else
        Repaint();
}

void HeadlessScreen::SetRightReserv(bool reserve) {
    if (reserve == FGrid.RightReserv())
        return;
    FGrid.SetRightReserv(reserve);
    if (FMeasuring)
        FRemeasure = true;
    else
        Repaint();
}

void HeadlessScreen::SetScrollBar(bool vertical, const ScrollBarState& state) {
    (vertical ? FVertical : FHorizontal) = state;
}

bool HeadlessScreen::GetClipboardText(LString& text) {
    if (!FHasClipboardText)
        return false;
    text = FClipboard;
    return true;
}

void HeadlessScreen::SetClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    Measure();
}

std::string HeadlessScreen::RowText(int row) const {
    std::string text(FGrid.Chars() + FGrid.Index(0, row), static_cast<size_t>(FGrid.Cols()));
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

HeadlessEditor::HeadlessEditor(int cols, int rows)
    : HeadlessScreen(8, 16), EditorCore(static_cast<ScreenWindow&>(*this)) {
    // Sizing waits until both bases exist: during HeadlessScreen's constructor GridResized is
    // still the empty version.
    SetGridSize(cols, rows);
}

void HeadlessEditor::SetGridSize(int cols, int rows) {
    // A grid of `rows` rows comes from (rows - 1) full cell heights; the
    // column count leaves out the left field and one pixel.
    const int height = Grid().CharHeight();
    const int width = Grid().CharWidth();
    // Resizing can change the left field and so ScreenBegin(), which makes the width just computed
    // wrong; hence the retries. For 80 by 25 cells of 8 by 16, the height is 384 and the width 641
    // plus ScreenBegin(), less 8 with the right reserve.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SetClientSize(Grid().ScreenBegin() + cols * width + 1 - (Grid().RightReserv() ? width : 0),
                      (rows - 1) * height);
        if (Grid().Cols() == cols && Grid().Rows() == rows)
            break;
    }
    PaintText(true);
}

} // namespace editor
