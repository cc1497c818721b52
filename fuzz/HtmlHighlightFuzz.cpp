// Any text and any sequence of insertions and deletions: after each edit the
// incrementally kept attributes must equal those of a full build.
#include "editor/HtmlHighlighter.h"
#include "editor/TextBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckAgainstFullBuild(const editor::TextBuffer& buffer) {
    const int n = buffer.Length();
    std::vector<unsigned char> fresh(static_cast<size_t>(n));
    editor::BuildHtmlAttributes(buffer.Data(), n, fresh.data());
    const auto* attr = reinterpret_cast<const unsigned char*>(buffer.Attr().Data());
    for (int i = 0; i < n; ++i)
        Check((attr[i] & editor::html::HighlightBits) == fresh[static_cast<size_t>(i)]);
}

} // namespace

// Input: a text, a NUL, then edits of four bytes each: position (two bytes,
// scaled to the text), a count of characters to delete, and one of a few
// HTML pieces (or a single byte) to insert.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    std::string text(input.substr(0, nul));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    editor::TextBuffer buffer;
    buffer.Insert(0, text, 0);
    editor::BuildHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData());
    std::vector<unsigned char> scratch;
    static const char* const pieces[] = {
        "<", ">", "\"", "-->", "?>", "<!--", "<SCRIPT>", "</SCRIPT>", "<?php", " ", "-", "/", "\n"};
    for (size_t at = nul == std::string_view::npos ? size : nul + 1; at + 4 <= size; at += 4) {
        const int length = buffer.Length();
        const int pos = static_cast<int>((data[at] | data[at + 1] << 8) % (length + 1));
        const int erase = std::min(length - pos, static_cast<int>(data[at + 2] % 16));
        std::string insert;
        const uint8_t choice = data[at + 3];
        if (choice < 2 * std::size(pieces))
            insert = pieces[choice % std::size(pieces)];
        else if (choice != '\r' && choice != 0)
            insert = std::string(1, static_cast<char>(choice));
        for (const auto& [p, n] : {std::pair{pos, 0}, std::pair{pos, 1}}) {
            if (n == 0 && erase > 0) {
                buffer.Erase(p, erase);
            } else if (n == 1 && !insert.empty()) {
                buffer.Insert(p, insert, 0);
            } else {
                continue;
            }
            const int count = n == 0 ? 0 : static_cast<int>(insert.size());
            if (editor::UpdateHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData(), p,
                                             count, scratch)
                    .needsFullBuild)
                editor::BuildHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData());
            CheckAgainstFullBuild(buffer);
        }
    }
    return 0;
}
