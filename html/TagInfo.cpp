/*
 * Finds the next tag in HTML text and records where its name and attributes lie. ReadTagSpans does
 * the scanning and handles comments itself, leaving the attributes of other tags to
 * ReadAttributes; TagInfo copies the spans into strings for callers that want them. Positions are
 * 1-based, so position p is the byte t[p - 1], and a position of n + 1 means the text has ended.
 */
#include "html/TagInfo.h"

#include "base/CodePage.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first 1-based position at or after `p` that is not a blank; n + 1 when
// there is none.
int SkipBlanks(std::string_view t, int p) {
    const int n = static_cast<int>(t.size());
    while (p <= n && IsBlank(t[p - 1]))
        ++p;
    return p;
}

// The 1-based position of `what` at or after `p`, or 0.
int FindText(std::string_view t, std::string_view what, int p) {
    if (p < 1 || static_cast<size_t>(p - 1) > t.size())
        return 0;
    const size_t found = t.find(what, static_cast<size_t>(p - 1));
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

// Reads attributes from `i` up to the closing ">"; false when the text ends.
bool ReadAttributes(std::string_view t, int i, TagSpans& tag) {
    const int n = static_cast<int>(t.size());
    // Each pass moves forward: a name can be empty only in front of "=", as in "<A =x>", and the
    // "=" is then consumed.
    for (;;) {
        i = SkipBlanks(t, i);
        if (i > n)
            return false;
        if (t[i - 1] == '>') {
            tag.Len = i - tag.Pos + 1;
            return true;
        }
        AttributeSpan attribute;
        attribute.NamePos = i;
        while (i <= n && !IsBlank(t[i - 1]) && t[i - 1] != '=' && t[i - 1] != '>')
            ++i;
        if (i > n)
            return false;
        attribute.NameLen = i - attribute.NamePos;
        // Blanks may stand on both sides of "=". If something else follows them, the attribute has
        // no value, ValuePos stays 0, and the next pass goes on from there.
        i = SkipBlanks(t, i);
        if (i > n)
            return false;
        if (t[i - 1] == '=') {
            i = SkipBlanks(t, i + 1);
            if (i > n)
                return false;
            attribute.ValuePos = i;
            bool quoted = false;
            // Inside double quotes, blanks and ">" belong to the value. In <A B="x>y"> the value
            // starts at 6, the ">" at 8 is passed over, and the one at 11 ends it: ValueLen is 5
            // and the tag's Len 11.
            while (i <= n) {
                const char c = t[i - 1];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && (IsBlank(c) || c == '>'))
                    break;
                ++i;
            }
            if (i > n)
                return false;
            attribute.ValueLen = i - attribute.ValuePos;
        }
        tag.Attributes.push_back(attribute);
    }
}

} // namespace

void TagSpans::Clear() {
    Pos = Len = NamePos = NameLen = 0;
    Comment = false;
    Attributes.clear();
}

bool ReadTagSpans(std::string_view t, int from, TagSpans& tag) {
    // Cleared before any return, so no span of an earlier tag survives in a reused object.
    tag.Clear();
    const int n = static_cast<int>(t.size());
    if (from < 1)
        from = 1;
    if (from > n)
        return false;
    const void* lt = std::memchr(t.data() + from - 1, '<', static_cast<size_t>(n - from + 1));
    if (!lt)
        return false;
    tag.Pos = static_cast<int>(static_cast<const char*>(lt) - t.data()) + 1;

    const int p = SkipBlanks(t, tag.Pos + 1);
    if (p > n)
        return false;
    tag.NamePos = p;
    int q = p;
    // "/" does not end the name, so "</P>" has the name "/P".
    while (q <= n && !IsBlank(t[q - 1]) && t[q - 1] != '>')
        ++q;
    if (q > n)
        return false;

    if (q - p >= 3 && t.substr(static_cast<size_t>(p - 1), 3) == "!--") {
        const int body = p + 3;
        // Searching for "-->" lets a comment contain blanks, ">" and quotes. In "<!--ab-->" the
        // body starts at 5 and close is 7, so ValueLen is 2 and Len 7. The next search starts at
        // 8, where the remaining "->" holds no "<".
        const int close = FindText(t, "-->", body);
        if (!close)
            return false;
        tag.Comment = true;
        tag.NameLen = 3;
        AttributeSpan content;
        content.NamePos = body;
        content.ValuePos = body;
        content.ValueLen = close - body;
        tag.Attributes.push_back(content);
        tag.Len = close - tag.Pos + 1;
        return true;
    }

    tag.NameLen = q - p;
    if (t[q - 1] == '>') {
        tag.Len = q - tag.Pos + 1;
        return true;
    }
    return ReadAttributes(t, q, tag);
}

TagInfo::TagInfo(const LString& text, int from) {
    TagSpans spans;
    const bool found = ReadTagSpans(text.View(), from, spans);
    // Pos is set on failure too: it is the "<" of the unfinished tag, or 0 when there is none. The
    // other members keep their defaults.
    Pos = spans.Pos;
    if (!found)
        return;
    Len = spans.Len;
    NamePos = spans.NamePos;
    NameLen = spans.NameLen;
    Name = spans.Comment ? LString("!--") : text.SubString(NamePos, NameLen);
    Params.reserve(spans.Attributes.size());
    for (const AttributeSpan& a : spans.Attributes) {
        ParamInfo param;
        param.NamePos = a.NamePos;
        param.NameLen = a.NameLen;
        param.Name = text.SubString(a.NamePos, a.NameLen);
        if (a.ValuePos) {
            param.ValuePos = a.ValuePos;
            param.ValueLen = a.ValueLen;
            param.Value = text.SubString(a.ValuePos, a.ValueLen);
        }
        Params.push_back(std::move(param));
    }
    Count = static_cast<int>(Params.size());
}

// The pointer leads into Params and is good only while this object exists and Params is unchanged.
const ParamInfo* TagInfo::FindParam(std::string_view name) const {
    for (const ParamInfo& param : Params)
        if (EqualNoCase(param.Name.View(), name))
            return &param;
    return nullptr;
}
