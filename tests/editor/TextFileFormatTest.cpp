/*
 * Checks both directions of line-end conversion: loaded bytes become LF-only text, and LF text is
 * written out in a chosen save style. Loading can also count the line ends it met, and the
 * predominant style is picked from those counts. Encoding takes an optional character table; an
 * empty one leaves the characters as they are.
 */
#include "editor/TextFileFormat.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace editor;

struct NormaliseCase {
    std::string in;
    std::string out;
    int breaks;
};

class NormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, BecomesLfText) {
    LString bytes(GetParam().in);
    EXPECT_EQ(NormaliseLoadedText(bytes), GetParam().breaks);
    EXPECT_EQ(bytes.ToStdString(), GetParam().out);
}

// In the first case CR LF, a lone CR and LF CR each make one break, giving 3, and the NUL becomes
// a space. Two CRs in a row are two breaks, not a pair.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, NormaliseTest,
    ::testing::Values(NormaliseCase{std::string("a\r\nb\rc\n\rd\0e", 11), "a\nb\nc\nd e", 3},
                      NormaliseCase{"", "", 0}, NormaliseCase{"\r", "\n", 1},
                      NormaliseCase{"\r\r", "\n\n", 2}, NormaliseCase{"\r\n\r\n", "\n\n", 2},
                      NormaliseCase{"\n\r\n", "\n\n", 2}, NormaliseCase{"x\n", "x\n", 1},
                      NormaliseCase{std::string("\0\0", 2), "  ", 0}));

TEST(TextFileFormatTest, LineEndStylesAreCountedForDetection) {
    LString bytes("a\r\nb\r\nc\nd");
    LineEndCounts counts;
    NormaliseLoadedText(bytes, &counts);
    EXPECT_EQ(counts.crLf, 2);
    EXPECT_EQ(counts.lf, 1);
    EXPECT_EQ(PredominantStyle(counts), ssPC);
    EXPECT_EQ(PredominantStyle({0, 3, 1, 0}), ssUnix);
    EXPECT_EQ(PredominantStyle({0, 0, 2, 0}), ssMacintosh);
    // With no line ends counted there is no style to prefer, so the result is empty and the choice
    // is left to the caller.
    EXPECT_FALSE(PredominantStyle({}).has_value());
}

struct EncodeCase {
    const char* text;
    TSaveStyle style;
    std::string bytes;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesTheStylesLineEnds) {
    EXPECT_EQ(EncodeText(GetParam().text, GetParam().style, LString()), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Styles, EncodeTest,
                         ::testing::Values(EncodeCase{"a\nb", ssUnix, "a\nb"},
                                           EncodeCase{"a\nb", ssPC, "a\r\nb"},
                                           EncodeCase{"a\nb", ssMacintosh, "a\rb"},
                                           EncodeCase{"a\n", ssPC, "a\r\n"},
                                           EncodeCase{"", ssPC, ""}));

TEST(TextFileFormatTest, CharTableTranslatesBytesExceptWhereItsEntryIsZero) {
    // A zero entry means "keep the byte": b and the LF have none set and come out unchanged, while
    // a and 0xE0 are replaced.
    std::string table(256, '\0');
    table['a'] = 'A';
    table[0xE0] = '\xC0';
    EXPECT_EQ(EncodeText("ab\xE0\n", ssUnix, LString(table)), "Ab\xC0\n");
}

// Numbers without a style of their own, such as 7, fall back to ssPC just as 0 does.
TEST(TextFileFormatTest, ConfigurationNumbersChooseTheStyle) {
    EXPECT_EQ(SaveStyleFromNumber(1), ssUnix);
    EXPECT_EQ(SaveStyleFromNumber(2), ssMacintosh);
    EXPECT_EQ(SaveStyleFromNumber(0), ssPC);
    EXPECT_EQ(SaveStyleFromNumber(7), ssPC);
}

} // namespace
