#pragma once

namespace editor {

// How text is cut into screen rows and columns. Tabs expand to the next
// multiple of the tab size; columns count from the row's start.

// Columns a character takes when it starts at `column`.
inline int CharWidth(char ch, int column, int tabSize) {
    return ch == '\t' ? tabSize - column % tabSize : 1;
}

// A row may be broken after (or, when it does not fit, before) these.
bool IsRowBreakChar(char ch);

// The word-wrap rule: the number of characters of the row that starts at
// `start` in a row `cols` wide. The row ends before an LF, after the last
// break character that fits, or hard in the middle of a word; it holds at
// least one character unless it is empty (at an LF or the end of the text).
int WrappedRowLength(const char* text, int length, int start, int cols, int tabSize);

// The column reached after `count` characters from `start` (which is at
// column `startColumn`).
int ColumnAfter(const char* text, int start, int count, int tabSize, int startColumn = 0);

// The number of characters from `start` needed to reach at least `column`,
// or -1 when an LF or the end of the text comes first.
int CharsToColumn(const char* text, int length, int start, int column, int tabSize);

} // namespace editor
