/*
 * Tests how lines of a tag and an attribute become the rules that tell the site check where links
 * stand. Some tests parse literal text and compare the pairs, or the error message, with what is
 * expected. Others load a file: one that is absent, one the test writes, and the shipped one. The
 * fixture loads the short message texts beforehand, because the expected errors are worded with
 * them.
 */
#include "project/VerifyRules.h"
#include "base/Errors.h"
#include "platform/FileSystem.h"
#include "tests/common/ProgramFolder.h"
#include "tests/verify/VerifyFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class VerifyRulesTest : public ::testing::Test {
protected:
    VerifyRulesTest() { program.LoadMessageFile(VerifyTestMessages); }

    // Turns the pairs into standard strings, so that whole lists can be compared at once.
    static std::vector<std::string> Lines(const LinkAttributes& rules) {
        std::vector<std::string> lines;
        for (const LString& line : rules.Lines())
            lines.push_back(line.ToStdString());
        return lines;
    }
    // Accepted text gives "no error", so a wrongly accepted line shows up as a plain difference
    // between two strings.
    static std::string ErrorOf(const std::string& text) {
        try {
            LinkAttributes::Parse(LString(text), "verify.cfg");
        } catch (const Exception& error) {
            return error.Message().ToStdString();
        }
        return "no error";
    }

    ProgramFolder program;
};

TEST_F(VerifyRulesTest, LinesArePreparedAndUpperCased) {
    // Carriage return, line feed and the two together each end a line. Tabs and control characters
    // count as blanks, runs of them shrink to one, and empty lines are skipped. The second A HREF
    // adds nothing, which leaves four pairs.
    const LinkAttributes rules = LinkAttributes::Parse(
        LString("A HREF\r\n  img\t\tsrc  \n\r\nLink   Href\rA HREF\n\x01SCRIPT\x02SRC"),
        "verify.cfg");
    EXPECT_EQ(Lines(rules),
              (std::vector<std::string>{"A HREF", "IMG SRC", "LINK HREF", "SCRIPT SRC"}));
    // Stops the test here if the tag is unknown, as the next line follows the pointer.
    ASSERT_NE(rules.AttributesOf("IMG"), nullptr);
    EXPECT_EQ(*rules.AttributesOf("IMG"), std::vector<std::string>{"SRC"});
    EXPECT_EQ(rules.AttributesOf("img"), nullptr); // callers pass upper case
    EXPECT_EQ(rules.AttributesOf("P"), nullptr);
}

// Attributes of one tag keep the order of their lines, and a colon is allowed in an attribute
// name.
TEST_F(VerifyRulesTest, ATagMayHoldSeveralLinkAttributes) {
    const LinkAttributes rules = LinkAttributes::Parse(
        LString("VIDEO SRC\r\nVIDEO POSTER\r\nIMAGE XLINK:HREF\r\n"), "verify.cfg");
    EXPECT_EQ(*rules.AttributesOf("VIDEO"), (std::vector<std::string>{"SRC", "POSTER"}));
    EXPECT_EQ(*rules.AttributesOf("IMAGE"), std::vector<std::string>{"XLINK:HREF"});
}

TEST_F(VerifyRulesTest, MalformedLinesAreRefusedWithTheirNumber) {
    EXPECT_EQ(ErrorOf("A HREF\r\nIMG\r\n"), "bad line 2 of verify.cfg: IMG");
    EXPECT_EQ(ErrorOf("A HREF TARGET\r\n"), "bad line 1 of verify.cfg: A HREF TARGET");
    EXPECT_EQ(ErrorOf("\r\n<A> HREF\r\n"), "bad line 2 of verify.cfg: <A> HREF");
    EXPECT_EQ(ErrorOf("A HREF=\r\n"), "bad line 1 of verify.cfg: A HREF=");
    // A binary file: the shown part of the line is cut.
    const std::string binary(200, '\xF0');
    // Of the 200 characters the first 60 are shown, followed by three dots.
    EXPECT_EQ(ErrorOf(binary), "bad line 1 of verify.cfg: " + std::string(60, '\xF0') + "...");
}

// Blank lines are no errors by themselves; the text is refused because no pair is left at its end.
TEST_F(VerifyRulesTest, AFileWithoutPairsIsRefused) {
    EXPECT_EQ(ErrorOf(""), "no rules in verify.cfg");
    EXPECT_EQ(ErrorOf("\r\n  \r\n\t\r\n"), "no rules in verify.cfg");
}

TEST_F(VerifyRulesTest, AMissingFileRaisesTheSystemErrorNamingIt) {
    // Only EDos is caught, so an error of another type fails the test as well. The fixture has put
    // no verify.cfg into the program folder.
    try {
        LinkAttributes::LoadFromProgramFolder();
        FAIL() << "no error";
    } catch (const EDos& error) {
        EXPECT_EQ(error.Code(), platform::ErrorFileNotFound);
        EXPECT_NE(error.Message().ToStdString().find("verify.cfg"), std::string::npos);
    }
}

TEST_F(VerifyRulesTest, TheProgramFolderFileIsRead) {
    program.folder.Write("verify.cfg", "A HREF\r\n");
    EXPECT_EQ(Lines(LinkAttributes::LoadFromProgramFolder()), std::vector<std::string>{"A HREF"});
}

TEST_F(VerifyRulesTest, TheShippedFileNamesTheLinkAttributesOfHtml4AndHtml5) {
    // The folder macro must be a string literal, since it is joined to the file name at compile
    // time.
    const LinkAttributes rules =
        LinkAttributes::Load(platform::FromNativePath(ZIMRA_SOURCE_DATA "/verify.cfg"));
    const std::vector<std::string> lines = Lines(rules);
    // Only presence is tested, so the shipped file may gain other pairs without failing here,
    // except those listed as absent below.
    const char* const expected[] = {
        "A HREF",           "AREA HREF",       "LINK HREF",         "IMG SRC",
        "IMG LONGDESC",     "SCRIPT SRC",      "FRAME SRC",         "IFRAME SRC",
        "FORM ACTION",      "BODY BACKGROUND", "INPUT SRC",         "BLOCKQUOTE CITE",
        "Q CITE",           "DEL CITE",        "INS CITE",          "OBJECT DATA",
        "EMBED SRC",        "SOURCE SRC",      "TRACK SRC",         "VIDEO SRC",
        "VIDEO POSTER",     "AUDIO SRC",       "BUTTON FORMACTION", "INPUT FORMACTION",
        "TABLE BACKGROUND", "TD BACKGROUND",   "TH BACKGROUND",     "HTML MANIFEST",
    };
    for (const char* pair : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), pair), lines.end()) << pair;
    // Values that are lists of URLs, folders or names, not one file.
    const char* const absent[] = {
        "IMG SRCSET",     "SOURCE SRCSET",  "A PING",     "AREA PING",       "HEAD PROFILE",
        "OBJECT ARCHIVE", "APPLET ARCHIVE", "IMG USEMAP", "OBJECT CODEBASE", "BASE HREF"};
    for (const char* pair : absent)
        EXPECT_EQ(std::find(lines.begin(), lines.end(), pair), lines.end()) << pair;
}

} // namespace
