/*
 * Collects link attributes and anchors in one forward pass over a page's text. The tag reader
 * reports 1-based spans, which Span cuts out without copying. The buffers for the upper-cased tag
 * name and the anchor are reused from tag to tag.
 */
#include "project/VerifyPage.h"

#include "base/CodePage.h"
#include "html/TagInfo.h"
#include "project/VerifyLinks.h"
#include "project/VerifyRules.h"

#include <algorithm>

namespace {

// pos is 1-based, so position 1 maps to offset 0; the result is a view and must not outlive text.
std::string_view Span(std::string_view text, int pos, int len) {
    return text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
}

void UpperInto(std::string_view bytes, std::string& out) {
    const CodePage& page = CodePage::Current();
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char>(page.Upper(static_cast<unsigned char>(bytes[i])));
}

} // namespace

void ScanPage(std::string_view text, const LinkAttributes* rules, PageScan& scan) {
    scan.Clear();
    TagSpans tag;
    std::string tagName;
    std::string anchor;
    int from = 1;
    while (ReadTagSpans(text, from, tag)) {
        from = tag.Pos + tag.Len;
        // Comments and closing tags such as </A> carry no attributes to read.
        if (tag.Comment || text[static_cast<size_t>(tag.NamePos - 1)] == '/')
            continue;
        UpperInto(Span(text, tag.NamePos, tag.NameLen), tagName);
        const bool isAnchorTag = tagName == "A";
        const std::vector<std::string>* linkNames = rules ? rules->AttributesOf(tagName) : nullptr;
        for (const AttributeSpan& a : tag.Attributes) {
            const std::string_view name = Span(text, a.NamePos, a.NameLen);
            const std::string_view value =
                a.ValuePos ? Span(text, a.ValuePos, a.ValueLen) : std::string_view();
            // Kept apart from the link test below, so an attribute can count as both anchor and
            // link.
            if (EqualNoCase(name, "ID") || (isAnchorTag && EqualNoCase(name, "NAME"))) {
                UpperInto(LinkValue(value), anchor);
                scan.Anchors.push_back(anchor);
            }
            if (!linkNames)
                continue;
            const bool isLink =
                std::any_of(linkNames->begin(), linkNames->end(),
                            [&](const std::string& link) { return EqualNoCase(name, link); });
            if (!isLink)
                continue;
            PageLink link;
            link.Pos = a.NamePos;
            // With the name at 10 and a quoted value of 7 bytes at 15, the length is 15 + 7 - 10 =
            // 12.
            link.Len = a.ValuePos ? a.ValuePos + a.ValueLen - a.NamePos : a.NameLen;
            link.Value = LString(UrlValue(value));
            scan.Links.push_back(std::move(link));
        }
    }
}
