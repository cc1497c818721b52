#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

struct CodePageTable;

// A single-byte code page: the program keeps all text as bytes of one such
// page and converts only at the edges (file names, Qt).
class CodePage {
public:
    // The program's code page; windows-1251 until Select is called.
    static const CodePage& Current();
    // Makes the page with this name current (the configuration's CharSet);
    // an empty or unknown name selects windows-1251. Call before threads start.
    static void Select(std::string_view name);
    // The page with this name (case-insensitive, aliases accepted), or null.
    static const CodePage* Find(std::string_view name);

    const char* Name() const;
    unsigned char Upper(unsigned char b) const { return FUpper[b]; }
    unsigned char Lower(unsigned char b) const { return FLower[b]; }
    char16_t ToUnicode(unsigned char b) const { return FUnicode[b]; }
    // The byte for a Unicode character, or -1 when the page has none.
    int FromUnicode(char32_t ch) const;

    // Bytes of this page to UTF-8 and back. Characters the page lacks become
    // `replacement`; `lossless`, when given, tells whether none was replaced.
    std::string ToUtf8(std::string_view bytes) const;
    std::string FromUtf8(std::string_view utf8, char replacement = '?',
                         bool* lossless = nullptr) const;

    explicit CodePage(const CodePageTable& table);

private:
    const CodePageTable& FTable;
    const char16_t* FUnicode;
    const unsigned char* FUpper;
    const unsigned char* FLower;
    std::array<std::pair<char16_t, unsigned char>, 256> FReverse;
};

// The one comparator of the program: unsigned byte order of the bytes
// upper-cased by the current code page; a shorter prefix sorts first.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);
