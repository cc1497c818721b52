/*
 * Finds the wrapped row that holds a position by binary search in the remembered row starts, and
 * walks on from the last one only when they do not reach far enough. Edited trims the list, and
 * the next question extends it again.
 */
#include "editor/WrappedLineRows.h"

#include "editor/RowLayout.h"

#include <algorithm>

namespace editor {

int WrappedLineRows::RowStartContaining(const char* text, int length, int lineStart, int q,
                                        int cols, int tabSize) {
    if (lineStart != FLineStart || cols != FCols || tabSize != FTabSize) {
        FLineStart = lineStart;
        FCols = cols;
        FTabSize = tabSize;
        FStarts.assign(1, lineStart);
        FComplete = false;
    }
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), q);
    if (after != FStarts.end() || FComplete)
        return *(after - 1);
    for (int row = FStarts.back();;) {
        const int end = row + WrappedRowLength(text, length, row, cols, tabSize);
        if (end >= length || text[end] == '\n') {
            FComplete = true;
            return row;
        }
        FStarts.push_back(end);
        if (q < end)
            return row;
        row = end;
    }
}

void WrappedLineRows::Edited(int pos) {
    if (FLineStart < 0)
        return;
    if (pos <= FLineStart) {
        Clear();
        return;
    }
    // With 80 columns an edit at 200 keeps the starts up to 118. The line's own start is never
    // popped, so a later walk has a place to begin.
    const int safe = pos - FCols - 2;
    while (FStarts.size() > 1 && FStarts.back() > safe)
        FStarts.pop_back();
    FComplete = false;
}

void WrappedLineRows::Clear() {
    FLineStart = -1;
    FStarts.clear();
    FComplete = false;
}

} // namespace editor
