#pragma once

#include "base/LString.h"

#include <string_view>
#include <vector>

namespace Engine {

// A text read as lines: CR LF, a lone LF and a lone CR each end one; a last
// line without a line end counts, an empty text has no lines.
std::vector<LString> SplitLines(std::string_view text);

// Calls `onLine` with each non-empty line of `text` (CR LF, LF and CR each
// end one), as a view into the text.
template <class OnLine>
void ForEachNonEmptyLine(std::string_view text, OnLine&& onLine) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            onLine(text.substr(start, end - start));
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

} // namespace Engine
