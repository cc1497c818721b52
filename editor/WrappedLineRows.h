#pragma once

#include <vector>

namespace editor {

// The rows one word-wrapped line breaks into, remembered. Rows follow from
// the start of their line, so finding the row of a position deep in a long
// line means walking the line; this keeps the walk for the next question.
class WrappedLineRows {
public:
    // Start of the row holding q, which lies in the line starting at
    // lineStart (an LF belongs to the row it ends).
    int RowStartContaining(const char* text, int length, int lineStart, int q, int cols,
                           int tabSize);
    // Row starts found so far for the line asked about last, ascending.
    const std::vector<int>& Starts() const { return FStarts; }
    // Forgets the rows an edit at `pos` may have changed: a row is decided
    // by its own characters and the one after them.
    void Edited(int pos);
    void Clear();

private:
    int FLineStart = -1;
    int FCols = -1;
    int FTabSize = -1;
    bool FComplete = false; // the last start's row ends the line
    std::vector<int> FStarts;
};

} // namespace editor
