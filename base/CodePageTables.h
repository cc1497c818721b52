#pragma once

// One single-byte code page: byte to Unicode, and the case tables restricted
// to characters of the same page.
struct CodePageTable {
    const char* name;
    const char* aliases[3];
    const char16_t* unicode;
    const unsigned char* upper;
    const unsigned char* lower;
};

extern const CodePageTable CodePageTables[];
extern const int CodePageTableCount;
