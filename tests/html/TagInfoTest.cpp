/*
 * Checks the tag reader TagInfo, which looks for the next complete tag from a given position and
 * records its name, its attributes and their places in the text. Positions count from 1, Pos + Len
 * is where the next search starts, and an empty Name means that no tag was found. Hand-written
 * texts settle the exact numbers and the inputs that yield no tag. CheckInvariants then walks
 * random and binary bytes tag by tag, and ten-megabyte lines test long input.
 */
#include "html/TagInfo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(TagInfoTest, ReadsNameAttributesAndPositions) {
    const LString text = "x< img  src = \"a b.gif\"\talt=pic\r\nismap>y";
    // The search starts at the "x" and moves on to the "<" at 2. Blanks are allowed before the tag
    // name and around "=".
    const TagInfo tag(text, 1);
    EXPECT_EQ(tag.Name, "img");
    EXPECT_EQ(tag.Pos, 2);
    EXPECT_EQ(tag.NamePos, 4);
    EXPECT_EQ(tag.NameLen, 3);
    // Len runs from "<" through ">", so it leaves out the "x" before the tag and the "y" after it.
    EXPECT_EQ(tag.Len, text.Length() - 2);
    ASSERT_EQ(tag.Count, 3);
    ASSERT_EQ(tag.Params.size(), 3u);

    const ParamInfo& src = tag.Params[0];
    EXPECT_EQ(src.Name, "src");
    EXPECT_EQ(src.NamePos, 9);
    EXPECT_EQ(src.NameLen, 3);
    // The value keeps its quotes, which stand at 15 and 23; that makes a length of 9.
    EXPECT_EQ(src.Value, "\"a b.gif\"");
    EXPECT_EQ(src.ValuePos, 15);
    EXPECT_EQ(src.ValueLen, 9);

    EXPECT_EQ(tag.Params[1].Name, "alt");
    EXPECT_EQ(tag.Params[1].Value, "pic");
    EXPECT_EQ(text.SubString(tag.Params[1].ValuePos, tag.Params[1].ValueLen), "pic");

    const ParamInfo& ismap = tag.Params[2];
    EXPECT_EQ(ismap.Name, "ismap");
    EXPECT_TRUE(ismap.Value.IsEmpty());
    // Position 0, which no character has, marks an attribute written without "=".
    EXPECT_EQ(ismap.ValuePos, 0);
    EXPECT_EQ(ismap.ValueLen, 0);
}

TEST(TagInfoTest, QuotedGreaterThanDoesNotEndTheTag) {
    const LString text = "<a title=\"a>b\" href=x>after";
    const TagInfo tag(text, 1);
    EXPECT_EQ(tag.Name, "a");
    // The ">" at 12 lies between quotes, so the tag runs on to the one at 22.
    EXPECT_EQ(tag.Len, 22);
    ASSERT_EQ(tag.Count, 2);
    EXPECT_EQ(tag.Params[0].Value, "\"a>b\"");
    EXPECT_EQ(tag.Params[1].Value, "x");
}

TEST(TagInfoTest, FindsTheNextTagFromAPosition) {
    const LString text = "<b>bold</b> <i>";
    std::vector<std::string> names;
    // Each round resumes just after the last tag, and the empty Name of an unsuccessful search
    // ends the loop.
    for (TagInfo tag(text, 1); !tag.Name.IsEmpty(); tag = TagInfo(text, tag.Pos + tag.Len))
        names.push_back(tag.Name.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "/b", "i"}));
    // A start inside "<b>" misses that tag, because the search needs a "<" at or after the
    // position. Position 0 works like 1, and a start beyond the end finds nothing.
    EXPECT_EQ(TagInfo(text, 2).Name, "/b");
    EXPECT_EQ(TagInfo(text, 0).Name, "b");
    EXPECT_TRUE(TagInfo(text, text.Length() + 1).Name.IsEmpty());
}

TEST(TagInfoTest, CommentIsOneTagWithItsBodyAsValue) {
    const LString text = "a<!-- x > y -->b<p>";
    const TagInfo tag(text, 1);
    EXPECT_EQ(tag.Name, "!--");
    EXPECT_EQ(tag.Pos, 2);
    EXPECT_EQ(tag.NamePos, 3);
    EXPECT_EQ(tag.NameLen, 3);
    ASSERT_EQ(tag.Count, 1);
    const ParamInfo& body = tag.Params[0];
    // The body is stored as one parameter without a name, so NamePos and ValuePos both point at
    // its first character, the blank at 6.
    EXPECT_TRUE(body.Name.IsEmpty());
    EXPECT_EQ(body.NamePos, 6);
    EXPECT_EQ(body.NameLen, 0);
    EXPECT_EQ(body.Value, " x > y ");
    EXPECT_EQ(body.ValuePos, 6);
    EXPECT_EQ(body.ValueLen, 7);
    // The length ends at the first "-" of "-->"; the next tag is still found.
    EXPECT_EQ(text[tag.Pos + tag.Len - 1], '-');
    EXPECT_EQ(tag.Pos + tag.Len, 14);
    EXPECT_EQ(TagInfo(text, tag.Pos + tag.Len).Name, "p");
}

TEST(TagInfoTest, CommentWithoutBlankAfterItsOpening) {
    const TagInfo tag("<!--x-->", 1);
    EXPECT_EQ(tag.Name, "!--");
    ASSERT_EQ(tag.Count, 1);
    EXPECT_EQ(tag.Params[0].Value, "x");
    // Here the opening and the closing meet without overlapping, so this is a comment with an
    // empty body. "<!-->" is one character sequence shorter and counts as no tag.
    const TagInfo empty("<!---->", 1);
    EXPECT_EQ(empty.Name, "!--");
    EXPECT_EQ(empty.Params[0].ValueLen, 0);
}

struct StopCase {
    const char* text;
    const char* why;
};

class TagInfoStops : public testing::TestWithParam<StopCase> {};

TEST_P(TagInfoStops, ReturnsNoTag) {
    const TagInfo tag(GetParam().text, 1);
    EXPECT_TRUE(tag.Name.IsEmpty()) << GetParam().why;
    // Attributes read before the search gave up must be dropped as well: in the case with a second
    // value that does not end, href is already complete.
    EXPECT_EQ(tag.Count, 0);
    EXPECT_TRUE(tag.Params.empty());
}

INSTANTIATE_TEST_SUITE_P(
    , TagInfoStops,
    testing::Values(
        StopCase{"", "empty text"}, StopCase{"no tag here", "no <"},
        StopCase{"<", "text ends after <"}, StopCase{"< \r\n\t", "only blanks"},
        StopCase{"<abc", "name runs to the end"},
        StopCase{"<a href", "attribute name runs to the end"},
        StopCase{"<a href ", "text ends after the attribute name"},
        StopCase{"<a href=", "text ends after ="}, StopCase{"<a href= ", "only blanks after ="},
        StopCase{"<a href=x", "value runs to the end"}, StopCase{"<a href=\"x>", "unclosed quote"},
        StopCase{"<a href=\"x\" y=\"z>\"q", "second value unclosed"},
        StopCase{"<a b c ", "no > after attributes"}, StopCase{"<!-- x > y", "comment without -->"},
        StopCase{"<!-->", "comment whose --> would overlap its opening"},
        StopCase{"<>", "empty name"}));

TEST(TagInfoTest, SingleQuotesHaveNoMeaning) {
    const TagInfo tag("<a title='x y'>", 1);
    ASSERT_EQ(tag.Count, 2);
    // The blank ends the value in spite of the single quotes, so the rest becomes a second
    // attribute.
    EXPECT_EQ(tag.Params[0].Value, "'x");
    EXPECT_EQ(tag.Params[1].Name, "y'");
}

TEST(TagInfoTest, EqualsFollowedByCloseGivesAnEmptyValueAtTheClose) {
    const TagInfo tag("<a b= >", 1);
    EXPECT_EQ(tag.Name, "a");
    ASSERT_EQ(tag.Count, 1);
    EXPECT_TRUE(tag.Params[0].Value.IsEmpty());
    // Unlike an attribute without "=", this one has a position, namely that of the ">" at 7.
    EXPECT_EQ(tag.Params[0].ValuePos, 7);
    EXPECT_EQ(tag.Params[0].ValueLen, 0);
    EXPECT_EQ(tag.Len, 7);
}

TEST(TagInfoTest, QuotesInsideAValueArePaired) {
    const TagInfo tag("<a v=x\"1 2\"y\"3>4\" w>", 1);
    ASSERT_EQ(tag.Count, 2);
    // A blank or ">" between two double quotes belongs to the value even when the quotes open in
    // its middle. The first blank outside them ends it.
    EXPECT_EQ(tag.Params[0].Value, "x\"1 2\"y\"3>4\"");
    EXPECT_EQ(tag.Params[1].Name, "w");
}

TEST(TagInfoTest, FindParamIgnoresCase) {
    const TagInfo tag("<p Align=center class=x>", 1);
    ASSERT_NE(tag.FindParam("ALIGN"), nullptr);
    EXPECT_EQ(tag.FindParam("align")->Value, "center");
    EXPECT_EQ(tag.FindParam("id"), nullptr);
}

// Every tag found by the reader lies inside the text, starts at "<", ends at
// ">" (a comment at "-"), and its parts lie inside it.
void CheckInvariants(const LString& text) {
    int from = 1;
    // A tag takes at least 2 characters, so a reader that advances is done well within this bound.
    // The bound turns an endless loop into the failure at the end.
    for (int guard = 0; guard <= text.Length(); ++guard) {
        const TagInfo tag(text, from);
        if (tag.Name.IsEmpty())
            return;
        ASSERT_GE(tag.Pos, from);
        ASSERT_GE(tag.Len, 2);
        ASSERT_LE(tag.Pos + tag.Len - 1, text.Length());
        ASSERT_EQ(text[tag.Pos], '<');
        const char last = text[tag.Pos + tag.Len - 1];
        ASSERT_TRUE(last == '>' || (tag.Name == "!--" && last == '-'));
        ASSERT_GT(tag.NamePos, tag.Pos);
        if (tag.Name != "!--") {
            ASSERT_EQ(text.SubString(tag.NamePos, tag.NameLen), tag.Name);
        }
        ASSERT_EQ(tag.Count, static_cast<int>(tag.Params.size()));
        for (const ParamInfo& p : tag.Params) {
            ASSERT_GT(p.NamePos, tag.NamePos);
            ASSERT_LE(p.NamePos + p.NameLen, tag.Pos + tag.Len - 1);
            ASSERT_EQ(text.SubString(p.NamePos, p.NameLen), p.Name);
            // ValuePos 0 means that there was no "=", so there is no place to compare. An empty
            // value after "=" does have a position and is checked.
            if (p.ValuePos) {
                ASSERT_LE(p.ValuePos + p.ValueLen, tag.Pos + tag.Len - 1);
                ASSERT_EQ(text.SubString(p.ValuePos, p.ValueLen), p.Value);
            }
        }
        from = tag.Pos + tag.Len;
    }
    FAIL() << "the reader did not advance";
}

TEST(TagInfoTest, RandomTextKeepsEveryTagInsideTheText) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    static const char bytesUsed[] = "<>\"= \r\n\t-!ab/\x00\xff\xe0?";
    // The length taken from sizeof, less the terminator, keeps the zero byte and what follows it
    // in the alphabet; conversion from the bare pointer would stop at the zero.
    const std::string alphabet(bytesUsed, sizeof bytesUsed - 1);
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 39, so the empty text is included.
        std::string bytes(rng() % 40, ' ');
        for (char& c : bytes)
            c = alphabet[rng() % alphabet.size()];
        SCOPED_TRACE(testing::PrintToString(bytes));
        CheckInvariants(LString(bytes));
        // A failed ASSERT leaves CheckInvariants but not its caller, so the test must ask for the
        // failure itself to stop the remaining rounds.
        if (HasFatalFailure())
            return;
    }
}

TEST(TagInfoTest, BinaryBytesAreReadWithoutHarm) {
    std::string bytes;
    // The largest product, 65535 * 7919 = 518971665, fits into a 32-bit int. The shift and the
    // cast then pick eight of its bits.
    for (int i = 0; i < 1 << 16; ++i)
        bytes += static_cast<char>((i * 7919) >> 3);
    CheckInvariants(LString(bytes));
}

TEST(TagInfoTest, TenMegabyteUnclosedTagIsNoTag) {
    std::string line = "<a";
    while (line.size() < 10u << 20)
        line += " attr=\"value\"";
    const LString text(line);
    const TagInfo tag(text, 1);
    // Without a closing ">" even this long row of complete attributes must leave nothing behind.
    EXPECT_TRUE(tag.Name.IsEmpty());
    EXPECT_TRUE(tag.Params.empty());
}

TEST(TagInfoTest, TenMegabyteTagWithOneLongValueIsRead) {
    std::string line = "<img alt=\"";
    line += std::string(10u << 20, 'x');
    line += "\">";
    const TagInfo tag(LString(line), 1);
    EXPECT_EQ(tag.Name, "img");
    ASSERT_EQ(tag.Count, 1);
    // The two extra characters are the quotes, which count as part of the value.
    EXPECT_EQ(tag.Params[0].ValueLen, (10 << 20) + 2);
}

} // namespace
