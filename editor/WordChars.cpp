/*
 * Splits single-byte text into words with one shared test, IsBlankChar, so that cursor moves and
 * the double-click selection agree on where a word starts and ends.
 */
#include "editor/WordChars.h"

namespace editor {

bool IsBlankChar(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c <= 34 || (c >= 37 && c <= 46) || (c >= 58 && c <= 63) || c == '[' || c == ']' ||
           (c >= 123 && c <= 125);
}

int WordLeft(const char* text, int pos) {
    while (pos > 0 && IsBlankChar(text[pos - 1]))
        --pos;
    while (pos > 0 && !IsBlankChar(text[pos - 1]))
        --pos;
    return pos;
}

int WordRight(const char* text, int length, int pos) {
    while (pos < length && !IsBlankChar(text[pos]))
        ++pos;
    while (pos < length && IsBlankChar(text[pos]))
        ++pos;
    return pos;
}

void WordAt(const char* text, int textLength, int pos, int& start, int& length) {
    // The bound is tested first, so text[textLength] is never read. In "ab" plus two spaces, pos 3
    // steps back to 1, giving start 0 and length 2.
    auto blankAt = [&](int p) { return p >= textLength || IsBlankChar(text[p]); };
    int s = pos < 0 ? 0 : (pos > textLength ? textLength : pos);
    while (s > 0 && blankAt(s))
        --s;
    while (s > 0 && !IsBlankChar(text[s - 1]))
        --s;
    int e = s;
    while (e < textLength && !IsBlankChar(text[e]))
        ++e;
    start = s;
    length = e - s;
}

} // namespace editor
