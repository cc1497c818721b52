/*
 * Keeps a screen of character cells beside a copy of what was last painted, so that a repaint can
 * be limited to the difference. Callers write into the live arrays; TakeChangedRuns compares them
 * with the painted ones, hands out runs and brings the copy up to date. The geometry methods turn
 * pixels into cells and need SetCellSize first.
 */
#include "editor/CellGrid.h"

#include <algorithm>
#include <cstring>

namespace editor {

CellGrid::CellGrid() {
    const size_t cells = static_cast<size_t>(FCols * FRows);
    FChars.assign(cells, ' ');
    FPaintedChars.assign(cells, 0);
    FAttrs.assign(cells, 0);
    FPaintedAttrs.assign(cells, 0);
    FSelFlags.assign(cells, 0);
    FPaintedSel.assign(cells, 0);
    FColors.fill(ColourBlack);
    FBkgColors.fill(ColourWhite);
}

bool CellGrid::Resize(int cols, int rows) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cols == FCols && rows == FRows)
        return false;
    // The arrays are flat, so a cell keeps its index and not its place: after widening from 10 to
    // 20 columns, the old start of row 1 (index 10) lies in row 0, column 10.
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    FChars.resize(cells, ' ');
    FPaintedChars.resize(cells, 0);
    FAttrs.resize(cells, 0);
    FPaintedAttrs.resize(cells, 0);
    FSelFlags.resize(cells, 0);
    FPaintedSel.resize(cells, 0);
    FCols = cols;
    FRows = rows;
    return true;
}

void CellGrid::Clear() {
    std::fill(FChars.begin(), FChars.end(), ' ');
    std::fill(FAttrs.begin(), FAttrs.end(), 0);
    std::fill(FSelFlags.begin(), FSelFlags.end(), 0);
}

void CellGrid::ForgetPainted() {
    // Character 0 differs from the space Clear writes, so blank cells count as changed too.
    std::fill(FPaintedChars.begin(), FPaintedChars.end(), 0);
}

void CellGrid::TakeChangedRuns(const std::array<bool, 256>& joinsRun, std::vector<CellRun>& runs) {
    const size_t cols = static_cast<size_t>(FCols);
    for (int row = 0; row < FRows; ++row) {
        const int base = row * FCols;
        // Most rows did not change at all.
        if (std::memcmp(&FChars[base], &FPaintedChars[base], cols) == 0 &&
            std::memcmp(&FAttrs[base], &FPaintedAttrs[base], cols) == 0 &&
            std::memcmp(&FSelFlags[base], &FPaintedSel[base], cols) == 0)
            continue;
        int column = 0;
        while (column < FCols) {
            const int i = base + column;
            if (FChars[i] == FPaintedChars[i] && FAttrs[i] == FPaintedAttrs[i] &&
                FSelFlags[i] == FPaintedSel[i]) {
                ++column;
                continue;
            }
            CellRun run;
            run.row = row;
            run.column = column;
            run.attr = FAttrs[i];
            run.selected = FSelFlags[i] != 0;
            // The first cell starts a run whatever joinsRun says of it. Later cells are taken in
            // even when unchanged, which gives fewer and longer runs.
            int end = column + 1;
            while (end < FCols && FAttrs[base + end] == run.attr &&
                   FSelFlags[base + end] == FSelFlags[i] &&
                   joinsRun[static_cast<unsigned char>(FChars[base + end])])
                ++end;
            for (int k = base + column; k < base + end; ++k) {
                FPaintedChars[k] = FChars[k];
                FPaintedAttrs[k] = FAttrs[k];
                FPaintedSel[k] = FSelFlags[k];
            }
            run.length = end - column;
            runs.push_back(run);
            column = end;
        }
    }
}

void CellGrid::SetCellSize(int width, int height) {
    FCharWidth = std::max(width, 1);
    FCharHeight = std::max(height, 1);
}

void CellGrid::GetScreenPos(int x, int y, int& row, int& column) const {
    if (FCharWidth <= 0 || FCharHeight <= 0) {
        row = 0;
        column = 0;
        return;
    }
    // Truncating division, as the cell arithmetic of the grid has it.
    row = y / FCharHeight;
    // Adding half a cell moves the border to the cell's middle: with width 8 and no left field, x
    // 3 gives column 0 and x 4 gives column 1.
    column = (x + FCharWidth / 2 - ScreenBegin()) / FCharWidth;
}

void CellGrid::GridSizeFor(int clientWidth, int clientHeight, int& cols, int& rows) const {
    const int width = std::max(FCharWidth, 1);
    const int height = std::max(FCharHeight, 1);
    // For 100 pixels, width 8 and no left field this is 99 / 8 = 12 columns, or 13 with the right
    // reserve. The extra row below covers a partly visible last one.
    cols = (clientWidth - ScreenBegin() - 1) / width + (FRightReserv ? 1 : 0);
    rows = clientHeight / height + 1;
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
}

} // namespace editor
