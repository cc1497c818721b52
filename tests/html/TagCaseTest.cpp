/*
 * Checks that TagCase changes the letter case of tag and attribute names, and TextCase that of the
 * text between tags, both in place. A table of cases runs each input through both functions, and
 * lines of ten megabytes test long input. The last test covers AnchorNames, which lists the names
 * of A tags, each with a position.
 */
#include "html/TagCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CaseConversion {
    const char* before;
    bool upper;
    const char* tagCase;  // after TagCase
    const char* textCase; // after TextCase
};

class CaseConversions : public testing::TestWithParam<CaseConversion> {};

TEST_P(CaseConversions, ConvertOnlyTheirPart) {
    const CaseConversion& c = GetParam();
    LString tags = c.before;
    TagCase(tags, c.upper);
    EXPECT_EQ(tags, c.tagCase);
    // A fresh copy is needed because TagCase has changed the first one in place.
    LString text = c.before;
    TextCase(text, c.upper);
    EXPECT_EQ(text, c.textCase);
}

INSTANTIATE_TEST_SUITE_P(
    , CaseConversions,
    testing::Values(
        // Names change, values and text stay (and the other way round).
        CaseConversion{"x<a href=\"p.htm\" NAME=top>y</a>", true,
                       "x<A HREF=\"p.htm\" NAME=top>y</A>", "X<a href=\"p.htm\" NAME=top>Y</a>"},
        CaseConversion{"Text<P ALIGN=Center>More</P>", false, "Text<p align=Center>More</p>",
                       "text<P ALIGN=Center>more</P>"},
        // A tag the text ends inside: it and everything after it stay as
        // they are for TagCase; TextCase converts it as text.
        CaseConversion{"<b>x</b><i class=y>z<u", true, "<B>x</B><I CLASS=y>z<u",
                       "<b>X</b><i class=y>Z<U"},
        CaseConversion{"<b>x<i title=\"open>z", true, "<B>x<i title=\"open>z",
                       "<b>X<I TITLE=\"OPEN>Z"},
        // Comment bodies belong to their tag.
        CaseConversion{"a<!-- keep Me -->b", true, "a<!-- keep Me -->b", "A<!-- keep Me -->B"},
        // National letters of the code page (windows-1251): "<П атр=1>тЕкст".
        CaseConversion{"<\xcf \xe0\xf2\xf0=1>\xf2\xc5\xea\xf1\xf2", false,
                       "<\xef \xe0\xf2\xf0=1>\xf2\xc5\xea\xf1\xf2",
                       "<\xcf \xe0\xf2\xf0=1>\xf2\xe5\xea\xf1\xf2"},
        CaseConversion{"", true, "", ""}, CaseConversion{"no tags", true, "no tags", "NO TAGS"}));

TEST(TagCaseTest, TenMegabyteLineOfTagsIsConverted) {
    std::string line;
    while (line.size() < 10u << 20)
        line += "<td class=x align=\"left\">cell</td>";
    LString text(line);
    TagCase(text, true);
    EXPECT_EQ(text.SubString(1, 34), "<TD CLASS=x ALIGN=\"left\">cell</TD>");
    // The pattern is 34 bytes long, so its last copy starts at Length() - 33; this shows that the
    // conversion reached the end.
    EXPECT_EQ(text.SubString(text.Length() - 33, 34), "<TD CLASS=x ALIGN=\"left\">cell</TD>");
    TextCase(text, true);
    EXPECT_EQ(text.SubString(1, 34), "<TD CLASS=x ALIGN=\"left\">CELL</TD>");
}

TEST(TagCaseTest, TenMegabyteUnclosedTagIsLeftAlone) {
    // The two b tags are closed and get converted. The "<a" finds no ">" before the end, so it
    // stays in lower case together with its attributes.
    std::string line = "<b>bold</b><a";
    while (line.size() < 10u << 20)
        line += " href=x";
    LString text(line);
    TagCase(text, true);
    EXPECT_EQ(text.SubString(1, 20), "<B>bold</B><a href=x");
}

TEST(AnchorNamesTest, ListsNameAttributesOfATags) {
    // The number is the position just after the tag, which takes 14 bytes here. The name comes
    // back in upper case and without its quotes.
    EXPECT_EQ(AnchorNames("<a name=\"top\">"), std::vector<LString>{"TOP=15"});
    // The A tag with an id has two name attributes and yields two entries; it ends at position 53,
    // hence 54 for both. The P tag, the A tag without a name and the unclosed last tag add
    // nothing.
    const LString page = "<A HREF=x>y</A><p name=no><a id=1 Name=Sec2 name=\"b\">t</a><a name=c";
    const std::vector<LString> anchors = AnchorNames(page);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(anchors[0], "SEC2=54");
    EXPECT_EQ(anchors[1], "B=54");
    // ABBR begins with the letter A but is a different tag.
    EXPECT_TRUE(AnchorNames("no anchors <abbr name=x>").empty());
}

} // namespace
