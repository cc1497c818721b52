/*
 * Cuts text into screen rows and converts between character counts and columns by walking forward
 * from a start offset and adding up CharWidth. The running column is carried through each loop
 * because a tab's width depends on where it begins: with a tab size of 8, a tab at column 5 takes
 * 3 columns. Nothing is stored between calls.
 */
#include "editor/RowLayout.h"

#include <algorithm>

namespace editor {

bool IsRowBreakChar(char ch) {
    switch (ch) {
    case '\t':
    case ' ':
    case ',':
    case '-':
    case '.':
    case '<':
    case '=':
    case '>':
        return true;
    default:
        return false;
    }
}

int WrappedRowLength(const char* text, int length, int start, int cols, int tabSize) {
    int column = 0;
    int candidate = -1; // offset at which the row may end
    for (int i = start; i < length; ++i) {
        const char ch = text[i];
        if (ch == '\n')
            return i - start;
        const int width = CharWidth(ch, column, tabSize);
        // A break character that does not fit moves to the next row: with 5 columns, "abcd efgh"
        // and "abcde fgh" are both cut at 5, and only the first keeps its space.
        if (IsRowBreakChar(ch))
            candidate = column + width <= cols ? i - start + 1 : i - start;
        column += width;
        if (column > cols) {
            // A row that breaks before its first character would never end.
            const int cut = candidate >= 0 ? candidate : i - start;
            return std::max(cut, 1);
        }
    }
    return length - start;
}

int ColumnAfter(const char* text, int start, int count, int tabSize, int startColumn) {
    int column = startColumn;
    for (int i = 0; i < count; ++i)
        column += CharWidth(text[start + i], column, tabSize);
    return column;
}

int CharsToColumn(const char* text, int length, int start, int column, int tabSize) {
    int reached = 0;
    int i = start;
    while (reached < column) {
        if (i >= length || text[i] == '\n')
            return -1;
        reached += CharWidth(text[i], reached, tabSize);
        ++i;
    }
    return i - start;
}

} // namespace editor
