/*
 * Changes the letter case of HTML text in place and lists its anchors, in each case by walking the
 * tags with ReadTagSpans and going on at Pos + Len. TagCase converts the names inside the tags,
 * TextCase the stretches between them. Conversion replaces one byte by one byte, so the spans just
 * read stay valid while the text changes.
 */
#include "html/TagCase.h"

#include "base/CodePage.h"
#include "html/TagInfo.h"

namespace {

// Converts the bytes at 1-based [pos, pos + count) in place.
void ConvertRange(LString& text, int pos, int count, bool upper) {
    const CodePage& page = CodePage::Current();
    char* bytes = text.MutableData();
    for (int i = pos - 1; i < pos - 1 + count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>(upper ? page.Upper(b) : page.Lower(b));
    }
}

} // namespace

void TagCase(LString& text, bool upper) {
    TagSpans tag;
    int from = 1;
    while (ReadTagSpans(text.View(), from, tag)) {
        ConvertRange(text, tag.NamePos, tag.NameLen, upper);
        // A comment arrives as one attribute with NameLen 0, so its body is not converted.
        for (const AttributeSpan& a : tag.Attributes)
            ConvertRange(text, a.NamePos, a.NameLen, upper);
        from = tag.Pos + tag.Len;
    }
}

void TextCase(LString& text, bool upper) {
    TagSpans tag;
    int from = 1;
    while (ReadTagSpans(text.View(), from, tag)) {
        ConvertRange(text, from, tag.Pos - from, upper);
        from = tag.Pos + tag.Len;
    }
    // What follows the last complete tag counts as text, including a tag that is never closed.
    if (from <= text.Length())
        ConvertRange(text, from, text.Length() - from + 1, upper);
}

std::vector<LString> AnchorNames(const LString& text) {
    const CodePage& page = CodePage::Current();
    std::vector<LString> anchors;
    TagSpans tag;
    int from = 1;
    while (ReadTagSpans(text.View(), from, tag)) {
        from = tag.Pos + tag.Len;
        if (tag.Comment || tag.NameLen != 1 ||
            page.Upper(static_cast<unsigned char>(text[tag.NamePos])) != 'A')
            continue;
        for (const AttributeSpan& a : tag.Attributes) {
            if (!EqualNoCase(text.SubString(a.NamePos, a.NameLen).View(), "NAME"))
                continue;
            LString name = text.SubString(a.ValuePos, a.ValueLen);
            name.Unquote();
            LString line = name.UpperCase();
            line += '=';
            // from has already moved past the tag: "<A NAME=top>" at the start of the text is 12
            // bytes long and gives "TOP=13".
            line += from;
            anchors.push_back(std::move(line));
        }
    }
    return anchors;
}
