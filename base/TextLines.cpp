/*
 * Cuts a text into lines in one forward scan, keeping empty ones.
 */
#include "base/TextLines.h"

namespace Engine {

std::vector<LString> SplitLines(std::string_view text) {
    std::vector<LString> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.emplace_back(text.substr(start, end - start));
        // Steps onto the LF of a pair, which would otherwise give an extra empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace Engine
