/*
 * Converts text between single-byte code pages and UTF-8 and compares it without regard to case.
 * Each CodePage reads static tables for byte to Unicode and for case, and adds a sorted list for
 * the way back. Find searches the pages, Select stores the result in a shared pointer and Current
 * reads it, so the free comparison functions follow the selected page.
 */
#include "base/CodePage.h"

#include "base/CodePageTables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// Folds only ASCII letters, by hand. CompareNoCase would not do: it needs the current page, and
// while none is selected that leads through DefaultPage and Find back to here.
bool SameName(std::string_view a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(bv[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// All pages are built once, on first use, and live for the whole run.
const std::vector<std::unique_ptr<CodePage>>& AllPages() {
    static const std::vector<std::unique_ptr<CodePage>> pages = [] {
        std::vector<std::unique_ptr<CodePage>> v;
        for (int i = 0; i < CodePageTableCount; ++i)
            v.push_back(std::make_unique<CodePage>(CodePageTables[i]));
        return v;
    }();
    return pages;
}

// Current relies on windows-1251 being in the tables, as it dereferences this result.
const CodePage* DefaultPage() {
    static const CodePage* page = CodePage::Find("windows-1251");
    return page;
}

std::atomic<const CodePage*> current{nullptr};

// The leading bits go in the first byte and six more in each following one: U+0416 gives D0 96,
// U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; a malformed byte decodes as U+FFFD and
// consumes one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t ch;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        ch = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        ch = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        ch = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        // A sequence cut short costs one byte only, and decoding resumes at the next: E2 82 at the
        // end of the text yields two U+FFFD.
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // For D0 96 this computes (0x10 << 6) | 0x16 = 0x416.
        ch = (ch << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += extra + 1;
    return ch;
}

} // namespace

CodePage::CodePage(const CodePageTable& table)
    : FTable(table), FUnicode(table.unicode), FUpper(table.upper), FLower(table.lower) {
    for (int b = 0; b < 256; ++b)
        FReverse[b] = {FUnicode[b], static_cast<unsigned char>(b)};
    // Pairs sort by character and then by byte, which the binary search in FromUnicode depends on.
    std::sort(FReverse.begin(), FReverse.end());
}

const CodePage& CodePage::Current() {
    // Null until the first Select; the acquire pairs with the release there.
    const CodePage* page = current.load(std::memory_order_acquire);
    return page ? *page : *DefaultPage();
}

void CodePage::Select(std::string_view name) {
    const CodePage* page = Find(name);
    current.store(page ? page : DefaultPage(), std::memory_order_release);
}

const CodePage* CodePage::Find(std::string_view name) {
    if (name.empty())
        return nullptr;
    for (const auto& page : AllPages()) {
        if (SameName(name, page->FTable.name))
            return page.get();
        // An alias slot may be null and is then skipped.
        for (const char* alias : page->FTable.aliases)
            if (alias && SameName(name, alias))
                return page.get();
    }
    return nullptr;
}

const char* CodePage::Name() const {
    return FTable.name;
}

int CodePage::FromUnicode(char32_t ch) const {
    if (ch > 0xFFFF)
        return -1;
    // Byte 0 is the lowest partner, so the search lands on the first pair for the character; if
    // several bytes share it, the lowest one is returned.
    const auto key = std::pair<char16_t, unsigned char>(static_cast<char16_t>(ch), 0);
    auto it = std::lower_bound(FReverse.begin(), FReverse.end(), key);
    if (it == FReverse.end() || it->first != ch)
        return -1;
    return it->second;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, FUnicode[static_cast<unsigned char>(c)]);
    return out;
}

std::string CodePage::FromUtf8(std::string_view utf8, char replacement, bool* lossless) const {
    std::string out;
    out.reserve(utf8.size());
    bool ok = true;
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t ch = DecodeUtf8(utf8, i);
        // A malformed byte arrives as U+FFFD and is looked up like other characters; if the page
        // lacks that, it is replaced and counts as a loss.
        const int b = FromUnicode(ch);
        if (b < 0) {
            ok = false;
            out += replacement;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (lossless)
        *lossless = ok;
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const CodePage& page = CodePage::Current();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = page.Upper(static_cast<unsigned char>(a[i]));
        const unsigned char y = page.Upper(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal, so length decides: "ab" against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Case is mapped byte for byte, so texts of different lengths can be ruled out before
    // comparing.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
