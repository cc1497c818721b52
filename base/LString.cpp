/*
 * Implements a growable byte string that keeps up to 15 bytes inside the object and moves longer
 * contents to a malloc block it owns. FBuf points at whichever storage is in use, and comparing it
 * with FLocal tells the two apart when moving, growing or freeing. Edits make room first, then
 * write bytes, then call SetLength, which restores the terminator. Searches take and return
 * 1-based positions, while the pointer arithmetic beneath them is 0-based. On top of this sit
 * separator-delimited fields, number parsing and a packed list whose items carry a two-byte
 * length.
 */
#include "base/LString.h"

#include "base/CodePage.h"
#include "base/Errors.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

// Kept below INT_MAX so that a length plus one, for a terminator or one more byte, still fits an
// int.
constexpr int MaxLength = INT_MAX - 64;

// Takes a long long so that callers can add two int lengths without overflow and have the sum
// tested here before it is narrowed.
void CheckLength(long long n) {
    if (n < 0 || n > MaxLength)
        throw std::length_error("LString too long");
}

// The set is a C string, so byte 0 ends it and can never be a member.
bool InSet(const char* set, char ch) {
    for (const char* p = set; *p; ++p)
        if (*p == ch)
            return true;
    return false;
}

// Only a-z change ('a' 97 becomes 'A' 65); UpperCase, by contrast, asks the code page.
char FoldAscii(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

// Decimal digits of a magnitude, least significant first, written backwards.
int FormatDecimal(unsigned long long value, bool negative, char* out) {
    char digits[24];
    int n = 0;
    // The body runs at least once, so 0 yields "0" rather than nothing.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    int len = 0;
    if (negative)
        out[len++] = '-';
    // 305 was collected as 5, 0, 3 and is copied back in reverse. No terminator is written;
    // callers rely on the returned length.
    while (n)
        out[len++] = digits[--n];
    return len;
}

// The offset just after the `count`-th byte `ch` of p[0, length), or -1 when
// there are fewer. Whole blocks without the wanted one are counted rather
// than searched, which the compiler turns into vector code.
int SkipSeparators(const char* p, int length, char ch, int count) {
    constexpr int Block = 64;
    const auto c = static_cast<unsigned char>(ch);
    int at = 0;
    while (count > 0) {
        while (length - at >= Block) {
            int n = 0;
            for (int i = 0; i < Block; ++i)
                n += static_cast<unsigned char>(p[at + i]) == c;
            // The wanted separator lies in this block, so counting stops and memchr locates it.
            // With count 3 and a block holding 2, the block is skipped instead and count drops to
            // 1.
            if (n >= count)
                break;
            count -= n;
            at += Block;
        }
        // Also covers a tail shorter than a block; finding nothing there means the separators ran
        // out.
        const void* found = std::memchr(p + at, c, static_cast<size_t>(length - at));
        if (!found)
            return -1;
        at = static_cast<int>(static_cast<const char*>(found) - p) + 1;
        --count;
    }
    return at;
}

} // namespace

// Leaves FBuf dangling after a free, so a caller that lives on must point it at new storage at
// once, as Assign and TakeFrom do.
void LString::ReleaseHeap() noexcept {
    if (!IsLocal())
        std::free(FBuf);
}

// Raises the capacity to at least n and keeps the contents. FBuf may move, so pointers into the
// old buffer must be recomputed afterwards.
void LString::Grow(int n) {
    CheckLength(n);
    if (n <= FCapacity)
        return;
    // Geometric growth keeps repeated appends linear.
    long long wanted = std::max<long long>(n, FCapacity + FCapacity / 2LL);
    // The cap cannot push the result below n, which CheckLength has already bounded. From capacity
    // 15, a request for 16 gives 15 + 7 = 22.
    wanted = std::min<long long>(std::max<long long>(wanted, n), MaxLength);
    const int cap = static_cast<int>(wanted);
    char* block;
    if (IsLocal()) {
        block = static_cast<char*>(std::malloc(static_cast<size_t>(cap) + 1));
        if (!block)
            throw std::bad_alloc();
        // The extra byte carries the terminator along.
        std::memcpy(block, FBuf, static_cast<size_t>(FLength) + 1);
    } else {
        // The result goes to a separate variable because a failed realloc leaves the old block
        // allocated; FBuf still owns it when bad_alloc is thrown.
        block = static_cast<char*>(std::realloc(FBuf, static_cast<size_t>(cap) + 1));
        if (!block)
            throw std::bad_alloc();
    }
    FBuf = block;
    FCapacity = cap;
}

void LString::Reserve(int n) {
    if (n > FCapacity)
        Grow(n);
}

LString::LString(const LString& other) {
    // The members must describe an empty local string before Assign, which reads FCapacity and may
    // release FBuf.
    Reset();
    Assign(other.FBuf, other.FLength);
}

// Overwrites the members without freeing anything, so a heap block held by this object must be
// released beforehand.
void LString::TakeFrom(LString& other) noexcept {
    if (other.IsLocal()) {
        Reset();
        // Local bytes have to be copied: taking over the pointer would leave FBuf aimed into the
        // other object.
        std::memcpy(FLocal, other.FLocal, static_cast<size_t>(other.FLength) + 1);
        FLength = other.FLength;
    } else {
        FBuf = other.FBuf;
        FLength = other.FLength;
        FCapacity = other.FCapacity;
    }
    // Comes last, since it drops the other object's pointer to the block that now belongs here;
    // otherwise both destructors would free it.
    other.Reset();
}

LString::LString(LString&& other) noexcept {
    TakeFrom(other);
}

LString::LString(const char* bytes, int count) {
    Reset();
    Assign(bytes, count);
}

LString::LString(const char* text) {
    Reset();
    if (text)
        Assign(text, static_cast<int>(std::strlen(text)));
}

LString::LString(std::string_view bytes) {
    Reset();
    // Must precede the cast to int, which could turn an oversized length into a plausible small
    // one.
    CheckLength(static_cast<long long>(bytes.size()));
    Assign(bytes.data(), static_cast<int>(bytes.size()));
}

LString::LString(char ch) {
    Reset();
    // Length is set explicitly, so a ch of 0 still makes a one-byte string.
    FLocal[0] = ch;
    FLocal[1] = 0;
    FLength = 1;
}

LString::LString(char ch, int count) {
    Reset();
    if (count <= 0)
        return;
    Reserve(count);
    std::memset(FBuf, static_cast<unsigned char>(ch), static_cast<size_t>(count));
    SetLength(count);
}

// The char argument selects the single-character constructor, giving "1" or "0".
LString::LString(bool value) : LString(value ? '1' : '0') {}

LString::LString(int value) : LString(static_cast<long long>(value)) {}

// A 32-bit unsigned has at most 10 digits, so the text and its terminator fit in FLocal.
LString::LString(unsigned value) {
    Reset();
    FLength = FormatDecimal(value, false, FLocal);
    FLocal[FLength] = 0;
}

LString::LString(long long value) {
    Reset();
    const bool negative = value < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    FLength = FormatDecimal(magnitude, negative, FLocal);
    FLocal[FLength] = 0;
}

LString::~LString() {
    ReleaseHeap();
}

// Gives exactly `digits` uppercase hex digits: higher ones are dropped and missing ones become
// zeros. Hex(0x1A3, 2) is "A3" and Hex(10, 4) is "000A".
LString LString::Hex(unsigned value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    LString s;
    if (digits <= 0)
        return s;
    s.Reserve(digits);
    // Fills from the right because the low four bits of value are the last digit.
    for (int i = digits - 1; i >= 0; --i) {
        s.FBuf[i] = hex[value & 15];
        value >>= 4;
    }
    s.SetLength(digits);
    return s;
}

LString& LString::operator=(const LString& other) {
    if (this != &other)
        Assign(other.FBuf, other.FLength);
    return *this;
}

LString& LString::operator=(LString&& other) noexcept {
    if (this == &other)
        return *this;
    // The old block is freed before TakeFrom overwrites FBuf; the self-check above keeps this from
    // freeing the very bytes about to be taken.
    ReleaseHeap();
    TakeFrom(other);
    return *this;
}

LString& LString::operator=(const char* text) {
    if (!text) {
        Clear();
        return *this;
    }
    Assign(text, static_cast<int>(std::strlen(text)));
    return *this;
}

LString& LString::operator=(char ch) {
    Assign(&ch, 1);
    return *this;
}

// `bytes` may point into this string. A negative count is treated as 0, and with count 0 the
// pointer is not read.
void LString::Assign(const char* bytes, int count) {
    if (count < 0)
        count = 0;
    if (count > FCapacity) {
        // Sized exactly, as a fresh block.
        CheckLength(count);
        char* block = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
        if (!block)
            throw std::bad_alloc();
        // Copied before ReleaseHeap, because the source may lie in the block about to be freed.
        std::memcpy(block, bytes, static_cast<size_t>(count));
        ReleaseHeap();
        FBuf = block;
        FCapacity = count;
    } else if (count) {
        // memmove, since the source may overlap the destination when it is part of this string.
        std::memmove(FBuf, bytes, static_cast<size_t>(count));
    }
    SetLength(count);
}

void LString::Clear() {
    SetLength(0);
}

// Checks nothing: n must lie between 0 and FCapacity. Bytes exposed by a larger n must already
// have been written.
void LString::SetLength(int n) {
    FLength = n;
    FBuf[n] = 0;
}

char LString::operator[](int pos) const {
    if (!(pos > 0 && pos <= FLength))
        AssertionFailure("pos>0&&pos<=length", "LString", __LINE__);
    return FBuf[pos - 1];
}

// memcmp orders bytes as unsigned values; when the common prefix is equal the shorter string comes
// first, so "ab" against "abc" gives 2 - 3 = -1. Only the sign carries meaning.
int LString::Compare(const LString& a, const LString& b) {
    const int n = std::min(a.FLength, b.FLength);
    const int c = n ? std::memcmp(a.FBuf, b.FBuf, static_cast<size_t>(n)) : 0;
    if (c)
        return c;
    return a.FLength - b.FLength;
}

bool LString::Contains(char ch) const {
    return FLength && std::memchr(FBuf, static_cast<unsigned char>(ch), FLength) != nullptr;
}

void LString::Append(const char* bytes, int count) {
    if (count <= 0)
        return;
    // Added in long long so that two large lengths cannot overflow before CheckLength sees the
    // sum.
    const long long n = static_cast<long long>(FLength) + count;
    CheckLength(n);
    if (n > FCapacity) {
        // `bytes` may point into this string; keep it valid across the move.
        if (bytes >= FBuf && bytes < FBuf + FLength) {
            // The offset survives a reallocation, whereas the pointer would refer to freed memory.
            // This is what makes s += s work.
            const ptrdiff_t offset = bytes - FBuf;
            Grow(static_cast<int>(n));
            bytes = FBuf + offset;
        } else {
            Grow(static_cast<int>(n));
        }
    }
    std::memmove(FBuf + FLength, bytes, static_cast<size_t>(count));
    SetLength(static_cast<int>(n));
}

LString LString::operator+(const LString& other) const {
    LString r;
    // The sum is capped at one past MaxLength, so it fits an int yet still makes Grow throw when
    // the result would be too long.
    r.Reserve(static_cast<int>(std::min<long long>(static_cast<long long>(FLength) + other.FLength,
                                                   static_cast<long long>(MaxLength) + 1)));
    r.Append(FBuf, FLength);
    r.Append(other.FBuf, other.FLength);
    return r;
}

LString LString::operator+(const char* text) const {
    LString r(*this);
    r += text;
    return r;
}

LString LString::operator+(char ch) const {
    LString r;
    r.Reserve(FLength + 1);
    r.Append(FBuf, FLength);
    r.Append(&ch, 1);
    return r;
}

// A null text counts as empty, because the constructor leaves the string empty for it.
LString operator+(const char* text, const LString& s) {
    LString r(text);
    r += s;
    return r;
}

LString& LString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

LString& LString::operator+=(bool value) {
    return *this += value ? '1' : '0';
}

LString& LString::operator+=(const LString& other) {
    Append(other.FBuf, other.FLength);
    return *this;
}

LString& LString::operator+=(std::string_view bytes) {
    CheckLength(static_cast<long long>(bytes.size()));
    Append(bytes.data(), static_cast<int>(bytes.size()));
    return *this;
}

LString& LString::operator+=(const char* text) {
    if (text)
        Append(text, static_cast<int>(std::strlen(text)));
    return *this;
}

LString& LString::operator+=(int value) {
    char digits[24];
    const bool negative = value < 0;
    // Negating as unsigned gives the magnitude of INT_MIN too, which has no positive int
    // counterpart.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(value))
                 : static_cast<unsigned long long>(value);
    Append(digits, FormatDecimal(magnitude, negative, digits));
    return *this;
}

// Reports a missing substring as 0, where Find reports -1.
int LString::Pos(const LString& sub) const {
    if (sub.IsEmpty())
        return 1;
    const int r = Find(sub, 1, true);
    return r < 0 ? 0 : r;
}

int LString::Find(const LString& sub, int start, bool caseSensitive) const {
    if (start < 1)
        start = 1;
    const int n = sub.FLength;
    // An empty needle matches wherever it is looked for, up to the position just after the last
    // byte.
    if (n == 0)
        return start <= FLength + 1 ? start : -1;
    // Last position where the needle still fits. It falls below 1 when the needle is longer than
    // the text, so neither loop runs.
    const int last = FLength - n + 1;
    if (caseSensitive) {
        for (int i = start; i <= last; ++i) {
            const char* found = static_cast<const char*>(
                std::memchr(FBuf + i - 1, static_cast<unsigned char>(sub.FBuf[0]), last - i + 1));
            if (!found)
                return -1;
            // Jumps to the candidate's 1-based position; on a mismatch the loop's ++i resumes just
            // after it. Looking for "ca" in "abcabc", memchr finds offset 2, i becomes 3 and 3 is
            // returned.
            i = static_cast<int>(found - FBuf) + 1;
            if (std::memcmp(found, sub.FBuf, static_cast<size_t>(n)) == 0)
                return i;
        }
        return -1;
    }
    // This path folds ASCII letters only, so accented letters of the code page must match exactly.
    const char first = FoldAscii(sub.FBuf[0]);
    for (int i = start; i <= last; ++i) {
        if (FoldAscii(FBuf[i - 1]) != first)
            continue;
        int k = 1;
        while (k < n && FoldAscii(FBuf[i - 1 + k]) == FoldAscii(sub.FBuf[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

int LString::FindFirstOf(const char* set, int start) const {
    if (start <= 0)
        return -1;
    for (int i = start; i <= FLength; ++i)
        if (InSet(set, FBuf[i - 1]))
            return i;
    return -1;
}

// Like FindFirstOf, but passes over text between double quotes. Quotes are tested before the set,
// so a quote listed in the set is never reported.
int LString::FindFirstOfUnquoted(const char* set, int start) const {
    if (start <= 0)
        return -1;
    for (int i = start; i <= FLength; ++i) {
        const char ch = FBuf[i - 1];
        if (ch == '"') {
            // Without a closing quote the rest of the string counts as quoted, so nothing further
            // can match.
            const void* close = i < FLength ? std::memchr(FBuf + i, '"', FLength - i) : nullptr;
            if (!close)
                return -1;
            // Lands on the closing quote, and the loop's ++i steps past it.
            i = static_cast<int>(static_cast<const char*>(close) - FBuf) + 1;
            continue;
        }
        if (InSet(set, ch))
            return i;
    }
    return -1;
}

// Finds the first byte outside the set, or -1 when the rest consists of set members.
int LString::SkipChars(const char* set, int start) const {
    if (start <= 0)
        return -1;
    for (int i = start; i <= FLength; ++i)
        if (!InSet(set, FBuf[i - 1]))
            return i;
    return -1;
}

// Returns the whole string when ch does not occur; "a=b=c" before '=' gives "a".
LString LString::Before(char ch) const {
    const void* p = FLength ? std::memchr(FBuf, static_cast<unsigned char>(ch), FLength) : nullptr;
    if (!p)
        return *this;
    return LString(FBuf, static_cast<int>(static_cast<const char*>(p) - FBuf));
}

// Looks at pos itself first, so a pos on a line break yields the position after it. In "ab\ncd",
// pos 5 walks back to the break at 3 and returns 4.
int LString::LineStart(int pos) const {
    for (int i = std::min(pos, FLength); i >= 1; --i)
        if (FBuf[i - 1] == '\r' || FBuf[i - 1] == '\n')
            return i + 1;
    return 1;
}

// Counts breaks in the first n bytes. CR LF or LF CR is one break, while two equal bytes are two:
// "\r\n\n" counts 2.
int LString::LineBreaks(int n) const {
    const int end = std::min(n, FLength);
    int breaks = 0;
    for (int i = 0; i < end; ++i) {
        const char ch = FBuf[i];
        if (ch != '\r' && ch != '\n')
            continue;
        ++breaks;
        // The partner must also lie within the first n bytes; a pair split by that limit still
        // counts once.
        if (i + 1 < end) {
            const char next = FBuf[i + 1];
            if ((next == '\r' || next == '\n') && next != ch)
                ++i;
        }
    }
    return breaks;
}

// A pos below 1 moves to 1 without shortening count, and count is trimmed to what remains:
// position 4, count 10 of "hello" gives "lo".
LString LString::SubString(int pos, int count) const {
    if (pos < 1)
        pos = 1;
    if (pos > FLength || count <= 0)
        return LString();
    count = std::min(count, FLength - pos + 1);
    return LString(FBuf + pos - 1, count);
}

// Out-of-range positions change nothing, unlike SubString, which clamps a low one.
void LString::Delete(int pos, int count) {
    if (pos < 1 || pos > FLength || count <= 0)
        return;
    count = std::min(count, FLength - pos + 1);
    // Closes the gap by sliding the tail down. Delete(2, 3) on "hello" moves one byte from offset
    // 4 to 1, leaving "ho".
    std::memmove(FBuf + pos - 1, FBuf + pos - 1 + count,
                 static_cast<size_t>(FLength - pos + 1 - count));
    SetLength(FLength - count);
}

void LString::Replace(int begin, int count, const LString& text) {
    if (!(begin > 0 && begin <= FLength + 1 && count >= 0 && count <= FLength - begin + 1))
        AssertionFailure("begin>0&&begin<=length+1&&count<=length-begin+1", "LString", __LINE__);
    // Inserting a string into itself needs a copy, since moving the tail would disturb the source
    // bytes.
    const LString copy = (&text == this) ? text : LString();
    const LString& insert = (&text == this) ? copy : text;
    const long long n = static_cast<long long>(FLength) - count + insert.FLength;
    CheckLength(n);
    Reserve(static_cast<int>(n));
    // Taken after Reserve, which may have moved the buffer.
    char* at = FBuf + begin - 1;
    // The tail moves before the insert is written, or a longer insert would overwrite it.
    // Replacing 3 bytes at 2 of "abcde" with "X" moves "e" to offset 2, giving "aXe".
    std::memmove(at + insert.FLength, at + count,
                 static_cast<size_t>(FLength - (begin - 1) - count));
    if (insert.FLength)
        std::memcpy(at, insert.FBuf, static_cast<size_t>(insert.FLength));
    SetLength(static_cast<int>(n));
}

LString LString::TrimLeft() const {
    int i = 0;
    while (i < FLength && FBuf[i] == ' ')
        ++i;
    return LString(FBuf + i, FLength - i);
}

LString LString::TrimRight() const {
    int n = FLength;
    while (n > 0 && FBuf[n - 1] == ' ')
        --n;
    return LString(FBuf, n);
}

LString LString::Trim() const {
    int i = 0;
    while (i < FLength && FBuf[i] == ' ')
        ++i;
    int n = FLength;
    // Stopping at i keeps the length from going negative when the string is all spaces.
    while (n > i && FBuf[n - 1] == ' ')
        --n;
    return LString(FBuf + i, n - i);
}

// Strips tabs as well as spaces, which the other trims leave alone.
LString LString::TrimLeftBlanks() const {
    int i = 0;
    while (i < FLength && (FBuf[i] == ' ' || FBuf[i] == '\t'))
        ++i;
    return LString(FBuf + i, FLength - i);
}

// Drops outer spaces and reduces inner runs to one, so " a  b " becomes "a b". It works in place
// because the write index never passes the read index.
void LString::CollapseSpaces() {
    int from = 0;
    while (from < FLength && FBuf[from] == ' ')
        ++from;
    int end = FLength;
    while (end > from && FBuf[end - 1] == ' ')
        --end;
    int to = 0;
    bool lastSpace = false;
    for (int i = from; i < end; ++i) {
        const char ch = FBuf[i];
        if (ch == ' ' && lastSpace)
            continue;
        lastSpace = ch == ' ';
        FBuf[to++] = ch;
    }
    SetLength(to);
}

void LString::ControlsToSpaces() {
    for (int i = 0; i < FLength; ++i)
        if (static_cast<unsigned char>(FBuf[i]) < 32)
            FBuf[i] = ' ';
}

void LString::Unquote() {
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    if (FLength >= 2 && FBuf[0] == '"' && FBuf[FLength - 1] == '"') {
        std::memmove(FBuf, FBuf + 1, static_cast<size_t>(FLength - 2));
        SetLength(FLength - 2);
    }
}

LString LString::UpperCase() const {
    const CodePage& page = CodePage::Current();
    LString r(*this);
    // Maps byte for byte, so the length stays the same.
    for (int i = 0; i < r.FLength; ++i)
        r.FBuf[i] = static_cast<char>(page.Upper(static_cast<unsigned char>(r.FBuf[i])));
    return r;
}

LString LString::LowerCase() const {
    const CodePage& page = CodePage::Current();
    LString r(*this);
    for (int i = 0; i < r.FLength; ++i)
        r.FBuf[i] = static_cast<char>(page.Lower(static_cast<unsigned char>(r.FBuf[i])));
    return r;
}

// The table holds the replacement for byte value b at offset b; a 0 entry keeps the byte. A table
// shorter than 256 bytes is ignored, since a lookup could run past it.
void LString::Recode(const LString& table) {
    if (table.FLength < 256)
        return;
    for (int i = 0; i < FLength; ++i) {
        const char to = table.FBuf[static_cast<unsigned char>(FBuf[i])];
        if (to)
            FBuf[i] = to;
    }
}

// One more than the number of separators, so an empty string has one field.
int LString::FieldCount(char ch) const {
    int n = 1;
    for (int i = 0; i < FLength; ++i)
        if (FBuf[i] == ch)
            ++n;
    return n;
}

int LString::FieldCount(const LString& sep) const {
    if (sep.IsEmpty())
        return 1;
    int n = 1;
    int at = Find(sep, 1, true);
    while (at > 0) {
        ++n;
        // Resumes after the whole separator, so matches do not overlap: "::::" split by "::" has 3
        // fields.
        at = Find(sep, at + sep.FLength, true);
    }
    return n;
}

LString LString::Field(char ch, int index) const {
    return Fields(LString(ch), index, index);
}

LString LString::Field(const LString& sep, int index) const {
    return Fields(sep, index, index);
}

// Returns fields first to last with the separators between them. Fields 2 to 3 of "a,b,c,d" begin
// at offset 2 and stop at the comma at offset 5, giving "b,c".
LString LString::Fields(char ch, int first, int last) const {
    if (first <= 0 || last < first)
        return LString();
    const int begin = SkipSeparators(FBuf, FLength, ch, first - 1);
    if (begin < 0)
        return LString();
    int end = begin;
    for (int k = first; k <= last; ++k) {
        const void* p = end < FLength
                            ? std::memchr(FBuf + end, static_cast<unsigned char>(ch), FLength - end)
                            : nullptr;
        // Fewer fields than asked for: the result runs to the end of the string.
        if (!p)
            return LString(FBuf + begin, FLength - begin);
        const int at = static_cast<int>(static_cast<const char*>(p) - FBuf);
        if (k == last)
            return LString(FBuf + begin, at - begin);
        end = at + 1;
    }
    return LString();
}

LString LString::Fields(const LString& sep, int first, int last) const {
    if (first <= 0 || last < first)
        return LString();
    // With no separator the whole string is field 1 and there are no others.
    if (sep.IsEmpty())
        return first == 1 ? *this : LString();
    // One-byte separators take the faster block-counting version.
    if (sep.FLength == 1)
        return Fields(sep.FBuf[0], first, last);
    int begin = 1;
    for (int k = 1; k < first; ++k) {
        const int at = Find(sep, begin, true);
        if (at < 0)
            return LString();
        begin = at + sep.FLength;
    }
    int from = begin;
    for (int k = first; k <= last; ++k) {
        const int at = Find(sep, from, true);
        if (at < 0)
            return SubString(begin, FLength - begin + 1);
        if (k == last)
            return SubString(begin, at - begin);
        from = at + sep.FLength;
    }
    return LString();
}

LString LString::FieldsPadded(char ch, int first, int last) const {
    LString r = Fields(ch, first, last);
    if (first <= 0 || last < first)
        return r;
    // An empty result already counts as one field. For fields 1 to 4 of "a,b", have starts at 2
    // and two separators are added, giving "a,b,,".
    int have = r.FieldCount(ch);
    while (have < last - first + 1) {
        r += ch;
        ++have;
    }
    return r;
}

// Reads an optional sign and leading digits, stopping at the first other byte: "12ab" gives 12,
// and text without digits gives 0.
int LString::ToInt() const {
    int i = 0;
    bool negative = false;
    if (i < FLength && (FBuf[i] == '-' || FBuf[i] == '+')) {
        negative = FBuf[i] == '-';
        ++i;
    }
    long long value = 0;
    // The negative limit is one larger, so that INT_MIN itself can be reached.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < FLength && FBuf[i] >= '0' && FBuf[i] <= '9'; ++i) {
        value = value * 10 + (FBuf[i] - '0');
        // Clamping after each digit keeps value small enough that the next multiplication cannot
        // overflow, however long the run is.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

unsigned LString::ToUInt() const {
    unsigned long long value = 0;
    for (int i = 0; i < FLength && FBuf[i] >= '0' && FBuf[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(FBuf[i] - '0');
        if (value > UINT_MAX)
            value = UINT_MAX;
    }
    return static_cast<unsigned>(value);
}

// Requires at least one digit and nothing else but a leading '-'. The range is not checked, so a
// long run passes and ToInt saturates it.
bool LString::IsInt() const {
    int i = 0;
    if (i < FLength && FBuf[i] == '-')
        ++i;
    if (i == FLength)
        return false;
    for (; i < FLength; ++i)
        if (FBuf[i] < '0' || FBuf[i] > '9')
            return false;
    return true;
}

bool LString::AppendItem(const LString& item) {
    if (item.FLength > MaxItemLength)
        return false;
    // Low byte first: a length of 300 is stored as 44, 1, because 300 = 1 * 256 + 44.
    const char header[2] = {static_cast<char>(item.FLength & 0xFF),
                            static_cast<char>((item.FLength >> 8) & 0xFF)};
    Reserve(FLength + 2 + item.FLength);
    Append(header, 2);
    Append(item.FBuf, item.FLength);
    return true;
}

namespace {

// Offset of item `index` (1-based) in a packed list, or -1 when the list ends
// before its length word.
int ItemOffset(const char* buf, int length, int index) {
    int at = 0;
    for (int k = 1; k < index; ++k) {
        if (at + 2 > length)
            return -1;
        // The unsigned casts stop a length byte of 128 or more from being sign-extended and
        // spoiling the sum.
        const int n =
            static_cast<unsigned char>(buf[at]) | (static_cast<unsigned char>(buf[at + 1]) << 8);
        at += 2 + n;
    }
    return at + 2 <= length ? at : -1;
}

} // namespace

LString LString::Item(int index) const {
    if (index <= 0)
        return LString();
    const int at = ItemOffset(FBuf, FLength, index);
    if (at < 0)
        return LString();
    const int n =
        static_cast<unsigned char>(FBuf[at]) | (static_cast<unsigned char>(FBuf[at + 1]) << 8);
    // An item whose stated length runs past the end is cut to the bytes present.
    return LString(FBuf + at + 2, std::min(n, FLength - at - 2));
}

LString LString::FirstItem() const {
    return FLength < 2 ? LString() : Item(1);
}

// The result keeps the length words, so it is itself a packed list.
LString LString::Items(int first, int last) const {
    if (first <= 0 || last < first)
        return LString();
    const int begin = ItemOffset(FBuf, FLength, first);
    if (begin < 0)
        return LString();
    int end = begin;
    for (int k = first; k <= last && end + 2 <= FLength; ++k) {
        const int n = static_cast<unsigned char>(FBuf[end]) |
                      (static_cast<unsigned char>(FBuf[end + 1]) << 8);
        // Clamped so that a cut-off last item ends the range at the end of the string.
        end = std::min(end + 2 + n, FLength);
    }
    return LString(FBuf + begin, end - begin);
}

// Counts length words, so an item with a cut-off body counts, while a single leftover byte does
// not.
int LString::ItemCount() const {
    int count = 0;
    int at = 0;
    while (at + 2 <= FLength) {
        ++count;
        const int n =
            static_cast<unsigned char>(FBuf[at]) | (static_cast<unsigned char>(FBuf[at + 1]) << 8);
        at += 2 + n;
    }
    return count;
}
