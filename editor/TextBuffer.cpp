/*
 * Stores an editor's text beside a parallel attribute string and answers questions about its
 * lines. Insert and Erase change the text, the attributes, the break count and the line index
 * together, so the four stay in step; the index relies on the positions and break counts it is
 * told. Nearby line starts are found by searching for LF bytes, while line numbers go through the
 * index, which gains marks during lookups and shifts or drops them on edits. Its binary searches
 * need the marks sorted by position.
 */
#include "editor/TextBuffer.h"

#include "base/Errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace editor {

int CountLineBreaks(const char* data, int count) {
    // Eight bytes at a time: a byte of x ^ LF is zero exactly at an LF, and
    // the expression below sets the top bit of every zero byte (no carries
    // cross byte boundaries).
    constexpr uint64_t lf = 0x0A0A0A0A0A0A0A0AULL;
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    int breaks = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t x;
        std::memcpy(&x, data + i, 8);
        x ^= lf;
        // An LF followed by 'A' gives x bytes 00 and 4B; adding 7F makes 7F and CA, so after the
        // inversion only the first has its top bit set. Or-ing in x rules out bytes of 128 and
        // above.
        const uint64_t zeroTops = ~(((x & low7) + low7) | x | low7);
        // One bit per byte; their sum lands in the top byte.
        breaks += static_cast<int>(((zeroTops >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < count; ++i)
        breaks += data[i] == '\n';
    return breaks;
}

// ------------------------------------------------------------ LineIndex

void LineIndex::Reset() {
    // The mark {0, 0} must stay: both lookups step back one from their search result and would
    // underflow without it.
    FMarks.assign(1, Mark{0, 0});
}

size_t LineIndex::MarkAtOrBefore(int pos) const {
    const auto after = std::upper_bound(FMarks.begin(), FMarks.end(), pos,
                                        [](int p, const Mark& m) { return p < m.pos; });
    return static_cast<size_t>(after - FMarks.begin()) - 1;
}

int LineIndex::LineOf(const char* text, int pos) {
    size_t i = MarkAtOrBefore(pos);
    int at = FMarks[i].pos;
    int line = FMarks[i].line;
    // From a fresh index, position 20000 adds marks at 8192 and 16384, then leaves 3616 characters
    // to count. Inserting right after mark i keeps the order.
    while (pos - at > Spacing) {
        line += CountLineBreaks(text + at, Spacing);
        at += Spacing;
        FMarks.insert(FMarks.begin() + static_cast<std::ptrdiff_t>(++i), Mark{at, line});
    }
    return line + CountLineBreaks(text + at, pos - at);
}

int LineIndex::StartOfLine(const char* text, int length, int line) {
    if (line <= 0)
        return 0;
    // The last mark with fewer line breaks before it than `line`.
    const auto first = std::lower_bound(FMarks.begin(), FMarks.end(), line,
                                        [](const Mark& m, int l) { return m.line < l; });
    // A mark with exactly `line` breaks before it may lie in the middle of that line, so the walk
    // starts from one with fewer and passes the LFs up to the line's start.
    const size_t i = static_cast<size_t>(first - FMarks.begin()) - 1;
    int at = FMarks[i].pos;
    int remaining = line - FMarks[i].line;
    while (remaining > 0) {
        const void* lf = std::memchr(text + at, '\n', static_cast<size_t>(length - at));
        if (!lf)
            return -1;
        at = static_cast<int>(static_cast<const char*>(lf) - text) + 1;
        --remaining;
    }
    if (at - FMarks[i].pos > Spacing)
        FMarks.insert(FMarks.begin() + static_cast<std::ptrdiff_t>(i) + 1, Mark{at, line});
    return at;
}

void LineIndex::Inserted(int pos, int count, int lineBreaks) {
    // A mark exactly at pos stays, because the new text goes in after it.
    for (Mark& m : FMarks)
        if (m.pos > pos) {
            m.pos += count;
            m.line += lineBreaks;
        }
}

void LineIndex::Erased(int pos, int count, int lineBreaks) {
    const int end = pos + count;
    // A mark inside the erased range has no place left, and one at its end would land on pos; both
    // go.
    std::erase_if(FMarks, [&](const Mark& m) { return m.pos > pos && m.pos <= end; });
    for (Mark& m : FMarks)
        if (m.pos > end) {
            m.pos -= count;
            m.line -= lineBreaks;
        }
}

// ----------------------------------------------------------- TextBuffer

void TextBuffer::Assign(LString text, int lineBreaks, unsigned char attr) {
    FText = std::move(text);
    FLineBreaks = lineBreaks;
    // `text` has been moved from, so the length comes from FText.
    FAttr = LString(static_cast<char>(attr), FText.Length());
    FIndex.Reset();
}

int TextBuffer::Insert(int pos, std::string_view text, unsigned char attr) {
    if (!(pos >= 0 && pos <= Length()))
        AssertionFailure("pos>=0&&pos<=FText.Length()", "LEdit", __LINE__);
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    int count = 0;
    int breaks = 0;
    for (const char ch : text) {
        count += ch != '\r';
        breaks += ch == '\n';
    }
    if (count == 0)
        return 0;
    // Text taken from this very buffer could be shifted or freed while room is made, so it is
    // copied first; the copy lies outside the buffer, and the second call goes straight through.
    const char* own = FText.Data();
    if (text.data() >= own && text.data() <= own + Length()) {
        const std::string copy(text);
        return Insert(pos, copy, attr);
    }
    // Make room once, then copy the characters without their CRs.
    const int oldLength = Length();
    FText.Reserve(oldLength + count);
    FAttr.Reserve(oldLength + count);
    char* chars = FText.MutableData();
    char* attrs = FAttr.MutableData();
    const size_t tail = static_cast<size_t>(oldLength - pos);
    // The tail moves first, or the new characters would overwrite it; memmove because the ranges
    // can overlap.
    std::memmove(chars + pos + count, chars + pos, tail);
    std::memmove(attrs + pos + count, attrs + pos, tail);
    char* out = chars + pos;
    for (const char ch : text)
        if (ch != '\r')
            *out++ = ch;
    std::memset(attrs + pos, attr, static_cast<size_t>(count));
    FText.SetLength(oldLength + count);
    FAttr.SetLength(oldLength + count);
    FLineBreaks += breaks;
    FIndex.Inserted(pos, count, breaks);
    return count;
}

LString TextBuffer::Erase(int pos, int count) {
    if (!(pos >= 0 && count >= 0 && pos + count <= Length()))
        AssertionFailure("p+l<=FText.Length()", "LEdit", __LINE__);
    LString removed(FText.Data() + pos, count);
    const int breaks = CountLineBreaks(removed.Data(), count);
    FText.Delete(pos + 1, count);
    FAttr.Delete(pos + 1, count);
    FLineBreaks -= breaks;
    FIndex.Erased(pos, count, breaks);
    return removed;
}

void TextBuffer::Overwrite(int pos, char ch) {
    // With LF barred both as the old and the new character, the break count and the index stay
    // valid without an update.
    if (!(pos >= 0 && pos < Length() && ch != '\n' && ch != '\r' && ch != 0 &&
          FText.Data()[pos] != '\n'))
        AssertionFailure("Caret<=FText.Length()", "LEdit", __LINE__);
    FText.MutableData()[pos] = ch;
}

void TextBuffer::FillAttr(int pos, int count, unsigned char attr) {
    pos = std::clamp(pos, 0, Length());
    count = std::clamp(count, 0, Length() - pos);
    std::memset(FAttr.MutableData() + pos, attr, static_cast<size_t>(count));
}

int TextBuffer::LineStart(int pos) const {
    pos = std::clamp(pos, 0, Length());
    if (pos == 0)
        return 0;
    // Searches only before pos, so an LF belongs to the line it ends: in "ab\ncd" position 2 gives
    // 0 and position 3 gives 3.
    const void* lf = ::memrchr(Data(), '\n', static_cast<size_t>(pos));
    return lf ? static_cast<int>(static_cast<const char*>(lf) - Data()) + 1 : 0;
}

int TextBuffer::NextLineStart(int pos) const {
    if (pos < 0 || pos >= Length())
        return -1;
    // After a final LF the result is Length(), the start of an empty last line.
    const void* lf = std::memchr(Data() + pos, '\n', static_cast<size_t>(Length() - pos));
    return lf ? static_cast<int>(static_cast<const char*>(lf) - Data()) + 1 : -1;
}

int TextBuffer::PrevLineStart(int pos) const {
    const int start = LineStart(pos);
    return start == 0 ? -1 : LineStart(start - 1);
}

int TextBuffer::LengthToBreak(int pos) const {
    pos = std::clamp(pos, 0, Length());
    const void* lf = std::memchr(Data() + pos, '\n', static_cast<size_t>(Length() - pos));
    return (lf ? static_cast<int>(static_cast<const char*>(lf) - Data()) : Length()) - pos;
}

int TextBuffer::LineOf(int pos) const {
    // Const for callers, yet the lookup may add marks to the mutable index.
    return FIndex.LineOf(Data(), std::clamp(pos, 0, Length()));
}

int TextBuffer::StartOfLine(int line) const {
    if (line < 0 || line > FLineBreaks)
        return -1;
    return FIndex.StartOfLine(Data(), Length(), line);
}

} // namespace editor
