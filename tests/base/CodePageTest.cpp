/*
 * Checks the single-byte code pages: conversion to and from Unicode and UTF-8, case mapping, and
 * comparison without regard to case. Find looks a page up by name and returns null for an unknown
 * one, while Select sets the page that Current returns. The comparison functions take no page, and
 * their test expects the letters of windows-1251 without selecting it.
 */
#include "base/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageTest, EveryByteRoundTripsThroughUnicodeInEveryPage) {
    for (const char* name :
         {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
          "windows-1255", "windows-1256", "windows-1257", "windows-1258", "koi8-r", "iso-8859-1",
          "iso-8859-2", "iso-8859-5", "iso-8859-15"}) {
        const CodePage* page = CodePage::Find(name);
        ASSERT_NE(page, nullptr) << name;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(page->FromUnicode(page->ToUnicode(static_cast<unsigned char>(b))), b)
                << name << " " << b;
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        // Starts as the opposite of the expected result, so the check proves that FromUtf8 sets
        // it.
        bool lossless = false;
        EXPECT_EQ(page->FromUtf8(page->ToUtf8(all), '?', &lossless), all) << name;
        EXPECT_TRUE(lossless);
    }
}

TEST(CodePageTest, Windows1251Letters) {
    const CodePage& page = *CodePage::Find("cp1251");
    EXPECT_EQ(page.ToUnicode(0xC0), u'\u0410'); // А
    EXPECT_EQ(page.ToUnicode(0x98), u'\u0098'); // undefined: the C1 control
    EXPECT_EQ(page.Upper(0xB8), 0xA8);          // ё → Ё
    EXPECT_EQ(page.Upper(0xFF), 0xDF);          // я → Я
    EXPECT_EQ(page.Upper(0xB3), 0xB2);          // і → І
    EXPECT_EQ(page.Lower(0xA8), 0xB8);
    EXPECT_EQ(page.Upper(0xB5), 0xB5);                                  // µ has no capital here
    EXPECT_EQ(page.ToUtf8("\xCF\xF0\xE8"), "\xD0\x9F\xD1\x80\xD0\xB8"); // При
    EXPECT_EQ(page.FromUtf8("\xE4\xB8\xAD"), "?");                      // a Chinese character
}

TEST(CodePageTest, Windows1252CaseIncludesLatinLetters) {
    const CodePage& page = *CodePage::Find("Windows-1252");
    EXPECT_EQ(page.Upper(0xE9), 0xC9); // é → É
    // Case pairs come from the page and not from a fixed distance: é and É lie 0x20 apart, ÿ and Ÿ
    // 0x60.
    EXPECT_EQ(page.Upper(0xFF), 0x9F); // ÿ → Ÿ
    EXPECT_EQ(page.Upper(0xDF), 0xDF); // ß stays
}

TEST(CodePageTest, UnknownNamesFallBackToWindows1251) {
    EXPECT_EQ(CodePage::Find("nonsense"), nullptr);
    CodePage::Select("nonsense");
    EXPECT_STREQ(CodePage::Current().Name(), "windows-1251");
}

TEST(CodePageTest, ComparatorUsesUpperCasedBytes) {
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_LT(CompareNoCase("\xE0", "\xFF"), 0); // а < я
    EXPECT_TRUE(EqualNoCase("\xB8", "\xA8"));    // ё = Ё
    // Holds only if bytes compare as unsigned: Z is 0x5A and а folds to 0xC0, which would be
    // negative as a signed char.
    EXPECT_LT(CompareNoCase("Z", "\xE0"), 0);    // ASCII before Cyrillic
}

TEST(CodePageTest, MalformedUtf8BecomesReplacement) {
    const CodePage& page = *CodePage::Find("windows-1251");
    bool lossless = true;
    // The literal is split because \xFFb would be read as one hex escape. FF cannot occur in UTF-8
    // and C3 lacks its second byte; each becomes one replacement.
    EXPECT_EQ(page.FromUtf8("a\xFF"
                            "b\xC3",
                            '?', &lossless),
              "a?b?");
    EXPECT_FALSE(lossless);
}

} // namespace
