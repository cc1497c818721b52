#include "editor/HtmlHighlighter.h"

#include "base/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace editor {

namespace {

using html::ElementStart;
using html::HighlightBits;

constexpr uint64_t StartBits = 0x8080808080808080ULL;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The nearest element start at or before pos, 0 at the latest. Long
// elements are common (a page without tags is one), so eight bytes are
// looked at a time.
int ElementStartAtOrBefore(const unsigned char* attr, int pos) {
    int i = pos;
    while (i >= 0 && (i & 7) != 7) {
        if (attr[i] & ElementStart)
            return i;
        --i;
    }
    while (i >= 7) {
        uint64_t word;
        std::memcpy(&word, attr + i - 7, 8);
        if (word & StartBits)
            break;
        i -= 8;
    }
    for (; i > 0; --i)
        if (attr[i] & ElementStart)
            return i;
    return 0;
}

// The first element start after pos, or `length`.
int ElementStartAfter(const unsigned char* attr, int length, int pos) {
    int i = pos + 1;
    while (i + 8 <= length) {
        uint64_t word;
        std::memcpy(&word, attr + i, 8);
        if (word & StartBits)
            break;
        i += 8;
    }
    for (; i < length; ++i)
        if (attr[i] & ElementStart)
            return i;
    return length;
}

constexpr uint64_t HighlightWord = 0x8F8F8F8F8F8F8F8FULL;

// Eight bytes at a time: long elements are rewritten on every keystroke.
bool MaskedEqual(const unsigned char* attr, const unsigned char* classes, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a;
        uint64_t c;
        std::memcpy(&a, attr + i, 8);
        std::memcpy(&c, classes + i, 8);
        if ((a & HighlightWord) != c)
            return false;
    }
    for (; i < count; ++i)
        if ((attr[i] & HighlightBits) != classes[i])
            return false;
    return true;
}

void WriteMasked(unsigned char* attr, const unsigned char* classes, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a;
        uint64_t c;
        std::memcpy(&a, attr + i, 8);
        std::memcpy(&c, classes + i, 8);
        a = (a & ~HighlightWord) | c;
        std::memcpy(attr + i, &a, 8);
    }
    for (; i < count; ++i)
        attr[i] = static_cast<unsigned char>((attr[i] & ~HighlightBits) | classes[i]);
}

bool Occurs(const char* text, int length, const char* what, int size, int from, int last) {
    for (int i = std::max(from, 0); i <= last && i + size <= length; ++i)
        if (std::memcmp(text + i, what, static_cast<size_t>(size)) == 0)
            return true;
    return false;
}

// A closing script tag ("<", blanks, "/SCRIPT", blanks, ">") starting at the
// "<" at `lt`: the position of its ">", or -1.
int ScriptCloserAt(const char* text, int length, int lt) {
    int r = lt + 1;
    while (r < length && IsBlank(text[r]))
        ++r;
    if (r + 7 > length || !EqualNoCase(std::string_view(text + r, 7), "/SCRIPT"))
        return -1;
    int s = r + 7;
    while (s < length && IsBlank(text[s]))
        ++s;
    return s < length && text[s] == '>' ? s : -1;
}

bool IsCloserCharacter(char c) {
    return IsBlank(c) || c == '/' ||
           std::string_view("SCRIPTscript").find(c) != std::string_view::npos;
}

// Whether a closing script tag holds one of the edited characters [pos, end)
// or, after a deletion at pos, spans the place of the cut. Such a tag may
// close a script that starts anywhere before.
bool ScriptCloserTouches(const char* text, int length, int pos, int end) {
    // A closing tag holds one "<" and otherwise only blanks, "/" and the
    // letters of SCRIPT, so one that starts before pos and reaches it starts
    // at the first "<" found by stepping back over those.
    int i = std::min(pos, length) - 1;
    while (i >= 0 && text[i] != '<' && IsCloserCharacter(text[i]))
        --i;
    if (i >= 0 && text[i] == '<') {
        const int gt = ScriptCloserAt(text, length, i);
        if (gt >= pos)
            return true;
    }
    for (int lt = pos; lt < end && lt < length; ++lt)
        if (text[lt] == '<' && ScriptCloserAt(text, length, lt) >= 0)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------ HtmlScanner

bool HtmlScanner::Matches(int pos, const char* word, int length) const {
    return pos + length <= FLength &&
           std::memcmp(FText + pos, word, static_cast<size_t>(length)) == 0;
}

bool HtmlScanner::MatchesNoCase(int pos, const char* word, int length) const {
    return pos + length <= FLength &&
           EqualNoCase(std::string_view(FText + pos, static_cast<size_t>(length)),
                       std::string_view(word, static_cast<size_t>(length)));
}

int HtmlScanner::SkipBlank(int pos) const {
    while (pos < FLength && IsBlank(FText[pos]))
        ++pos;
    return pos;
}

int HtmlScanner::Find(const char* what, int from) const {
    if (from >= FLength)
        return -1;
    const std::string_view text(FText, static_cast<size_t>(FLength));
    const size_t at = text.find(what, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int HtmlScanner::FindRemembering(const char* what, int from, int& missingFrom) const {
    if (from >= missingFrom)
        return -1;
    const int at = Find(what, from);
    if (at < 0)
        missingFrom = from;
    return at;
}

int HtmlScanner::FindScriptEnd(int from) {
    const void* found = from < FLength
                            ? std::memchr(FText + from, '>', static_cast<size_t>(FLength - from))
                            : nullptr;
    if (!found)
        return -1;
    // The end of the opening tag. Whether a closing tag follows depends only
    // on the text after it, and a failure from here is a failure from every
    // later opening tag as well.
    const int gt = static_cast<int>(static_cast<const char*>(found) - FText);
    if (gt >= FNoScriptEndFrom)
        return -1;
    for (int i = gt + 1; i < FLength;) {
        const void* next = std::memchr(FText + i, '<', static_cast<size_t>(FLength - i));
        if (!next)
            break;
        const int lt = static_cast<int>(static_cast<const char*>(next) - FText);
        const int s = ScriptCloserAt(FText, FLength, lt);
        if (s >= 0)
            return s;
        i = lt + 1;
    }
    FNoScriptEndFrom = gt;
    return -1;
}

HtmlScanner::Element HtmlScanner::MeasureTag(int pos) const {
    int i = pos + 1;
    for (;;) {
        while (i < FLength && FText[i] != '"' && FText[i] != '>')
            ++i;
        if (i >= FLength)
            return {FLength, Kind::UnfinishedTag};
        if (FText[i] == '>')
            return {i + 1, Kind::Tag};
        const void* quote = std::memchr(FText + i + 1, '"', static_cast<size_t>(FLength - i - 1));
        if (!quote)
            return {FLength, Kind::UnfinishedTag};
        i = static_cast<int>(static_cast<const char*>(quote) - FText) + 1;
    }
}

HtmlScanner::Element HtmlScanner::Measure(int pos) {
    if (FText[pos] != '<') {
        const void* lt = std::memchr(FText + pos, '<', static_cast<size_t>(FLength - pos));
        return {lt ? static_cast<int>(static_cast<const char*>(lt) - FText) : FLength, Kind::Text};
    }
    if (Matches(pos, "<!--", 4)) {
        const int end = FindRemembering("-->", pos + 4, FNoCommentEndFrom);
        if (end >= 0)
            return {end + 3, Kind::Comment};
    }
    const int q = SkipBlank(pos + 1);
    if (q < FLength) {
        if (MatchesNoCase(q, "SCRIPT", 6) && q + 6 < FLength) {
            const int end = FindScriptEnd(q + 6);
            if (end >= 0)
                return {end + 1, Kind::Script};
        }
        if (MatchesNoCase(q, "?PHP", 4) && q + 4 < FLength) {
            const int end = FindRemembering("?>", q + 4, FNoPhpEndFrom);
            if (end >= 0)
                return {end + 2, Kind::Script};
        }
    }
    return MeasureTag(pos);
}

void HtmlScanner::Classes(int pos, const Element& element, unsigned char* out) const {
    const int count = element.end - pos;
    switch (element.kind) {
    case Kind::Text:
        std::memset(out, html::TextClass, static_cast<size_t>(count));
        break;
    case Kind::Comment:
        std::memset(out, html::CommentClass, static_cast<size_t>(count));
        break;
    case Kind::Script:
        std::memset(out, html::ScriptClass, static_cast<size_t>(count));
        break;
    case Kind::Tag:
    case Kind::UnfinishedTag: {
        // An unfinished tag shows as text; its quoted values keep their class.
        const unsigned char tag = element.kind == Kind::Tag ? html::TagClass : html::TextClass;
        bool inString = false;
        for (int i = 0; i < count; ++i) {
            const char c = FText[pos + i];
            if (c == '"') {
                out[i] = html::StringClass;
                inString = !inString;
            } else {
                out[i] = inString ? html::StringClass : tag;
            }
        }
        break;
    }
    }
    if (count > 0)
        out[0] |= ElementStart;
}

// ---------------------------------------------------------------- blocks

int HtmlElementStart(const unsigned char* attr, int length, int pos) {
    return length <= 0 ? 0 : ElementStartAtOrBefore(attr, std::clamp(pos, 0, length - 1));
}

void HtmlBlockAt(const unsigned char* attr, int length, int pos, int& start, int& blockLength) {
    if (length <= 0) {
        start = 0;
        blockLength = 0;
        return;
    }
    pos = std::clamp(pos, 0, length - 1);
    start = ElementStartAtOrBefore(attr, pos);
    blockLength = ElementStartAfter(attr, length, pos) - start;
}

void BuildHtmlAttributes(const char* text, int length, unsigned char* attr) {
    HtmlScanner scanner(text, length);
    for (int pos = 0; pos < length;) {
        const HtmlScanner::Element element = scanner.Measure(pos);
        scanner.Classes(pos, element, attr + pos);
        pos = element.end;
    }
}

HtmlUpdate UpdateHtmlAttributes(const char* text, int length, unsigned char* attr, int pos,
                                int count, std::vector<unsigned char>& scratch) {
    HtmlUpdate result;
    pos = std::clamp(pos, 0, length);
    const int end = std::min(pos + std::max(count, 0), length);

    // An end of a comment or PHP block near the edit, or a closing script tag
    // touching it, may close something that starts anywhere before.
    if (Occurs(text, length, "-->", 3, pos - 2, std::min(end, length - 3)) ||
        Occurs(text, length, "?>", 2, pos - 2, std::min(end, length - 2)) ||
        ScriptCloserTouches(text, length, pos, end)) {
        result.needsFullBuild = true;
        return result;
    }
    if (length == 0)
        return result;

    // From the element before the one holding the edit.
    int from = HtmlElementStart(attr, length, pos);
    if (from > 0)
        from = HtmlElementStart(attr, length, from - 1);

    HtmlScanner scanner(text, length);
    for (int off = from; off < length;) {
        const HtmlScanner::Element element = scanner.Measure(off);
        ++result.elementsScanned;
        const int size = element.end - off;
        if (scratch.size() < static_cast<size_t>(size))
            scratch.resize(static_cast<size_t>(size));
        scanner.Classes(off, element, scratch.data());
        const bool sameBytes = MaskedEqual(attr + off, scratch.data(), size);
        if (!sameBytes)
            WriteMasked(attr + off, scratch.data(), size);
        if (element.end > end) {
            // Equal to the old element at this place: the rest is unchanged.
            if (sameBytes && (element.end == length || (attr[element.end] & ElementStart) != 0))
                break;
            result.changed = true;
        } else if (!sameBytes) {
            result.changed = true;
        }
        off = element.end;
    }
    return result;
}

} // namespace editor
