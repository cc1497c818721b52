/*
 * Checks the splitting of comma text, the parsing of tag lines into attribute values, and the
 * loading of Tags.dat and Attributes.dat from the program folder. The parser tests feed text to a
 * local TagDatabase through SetText. The others work on the shared database behind Tags and
 * TagAttrValue, and there the program folder must be set before LoadTagDatabase is called.
 */
#include "html/TagDatabase.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const char* text) {
    std::vector<std::string> items;
    for (const LString& item : SplitCommaText(text))
        items.push_back(item.ToStdString());
    return items;
}

TEST(CommaTextTest, SplitsAtCommasAndBlanksAndKeepsQuotedItemsWhole) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("a,b c"), (V{"a", "b", "c"}));
    // Blanks around a comma belong to that comma and make no items of their own, whereas two
    // commas in a row, as below, enclose an empty item.
    EXPECT_EQ(Split("  a , b  "), (V{"a", "b"}));
    EXPECT_EQ(Split("\"TITLE=a b\",ALIGN=left"), (V{"TITLE=a b", "ALIGN=left"}));
    EXPECT_EQ(Split("a,,b"), (V{"a", "", "b"}));
    // A doubled quote inside a quoted item stands for one quote character.
    EXPECT_EQ(Split("\"x\"\"y\""), (V{"x\"y"}));
    EXPECT_EQ(Split("\"unclosed, item"), (V{"unclosed, item"}));
    // The closing quote ends the item even when no separator follows, so the rest starts a new
    // one.
    EXPECT_EQ(Split("\"q\"tail"), (V{"q", "tail"}));
    EXPECT_EQ(Split(""), V{});
    EXPECT_EQ(Split(" \t "), V{});
}

TEST(TagDatabaseTest, LooksUpTagsAndItemsWithoutRegardToCase) {
    TagDatabase db;
    // Lines may end in CR LF, in LF or in CR alone. The first word is the tag and the rest is
    // comma text, where the quotes around "ALIGN=a b" keep the blank in the value.
    db.SetText("P ALIGN=left|center,CLASS=%TEXT\r\nimg src=%URL align=top\nBR\rtd \"ALIGN=a b\"",
               "HREF\r\nalign\r\nCLASS\r\n");
    EXPECT_EQ(db.TagCount(), 4);
    EXPECT_EQ(db.AttrValue("p", "align"), "left|center");
    EXPECT_EQ(db.AttrValue("IMG", "ALIGN"), "top");
    EXPECT_EQ(db.AttrValue("TD", "ALIGN"), "a b");
    EXPECT_EQ(db.AttrValue("BR", "ALIGN"), "");
    EXPECT_EQ(db.AttrValue("SPAN", "ALIGN"), "");
    EXPECT_EQ(db.AttrValue("P", "ID"), "");
    // AttrValue gives the same empty result for an unknown tag and for a missing attribute. Items
    // tells them apart, since a known tag without attributes has an empty list and not null.
    ASSERT_NE(db.Items("br"), nullptr);
    EXPECT_TRUE(db.Items("br")->empty());
    // The names are sorted without regard to case but keep the spelling they were given in.
    EXPECT_EQ(db.Attributes(), (std::vector<LString>{"align", "CLASS", "HREF"}));
}

TEST(TagDatabaseTest, MalformedLinesAreReadLeniently) {
    TagDatabase db;
    std::string junk;
    // 131 is odd, so the products run through all 256 byte values before they repeat, 16 times in
    // 4096 bytes. Line ends, quotes and zero bytes are thus among them.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 131) & 0xFF);
    db.SetText(LString("\r\n\r\n leading=blank\r\nP noequals,=empty,ALIGN\r\nP ALIGN=second\r\n"
                       "DIV ALIGN=\"unclosed\r\n" +
                       junk),
               LString(junk));
    // No empty tag name is kept; the first of two entries for P wins.
    EXPECT_EQ(db.Items(""), nullptr);
    // ALIGN stands without "=" in the first P line and so reads as empty; the value "second" would
    // mean that the later line had won.
    EXPECT_EQ(db.AttrValue("P", "ALIGN"), "");
    EXPECT_EQ(db.AttrValue("P", "NOEQUALS"), "");
    // This quote does not begin its item, so it is an ordinary character and stays in the value.
    EXPECT_EQ(db.AttrValue("DIV", "ALIGN"), "\"unclosed");
}

class ShippedTagDatabase : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The tests share the loaded data and do not
    // change it.
    static void SetUpTestSuite() {
        SetProgramDir(platform::FromNativePath(ZIMRA_SOURCE_DIR "/data"));
        LoadTagDatabase();
    }
};

TEST_F(ShippedTagDatabase, GivesAlignToExactlyTheHtml4ElementsThatTakeIt) {
    for (const char* tag :
         {"P",      "DIV", "H1",       "H2",    "H3",    "H4",      "H5",     "H6",     "TABLE",
          "TD",     "TH",  "TR",       "IMG",   "HR",    "CAPTION", "IFRAME", "LEGEND", "OBJECT",
          "APPLET", "COL", "COLGROUP", "TBODY", "THEAD", "TFOOT",   "INPUT"})
        EXPECT_FALSE(TagAttrValue(tag, "ALIGN").IsEmpty()) << tag;
    for (const char* tag : {"SPAN", "A", "BODY", "UL", "LI", "FONT", "CENTER", "BR", "SECTION",
                            "VIDEO", "BLOCKQUOTE", "PRE", "NOSUCHTAG"})
        EXPECT_TRUE(TagAttrValue(tag, "ALIGN").IsEmpty()) << tag;
    EXPECT_EQ(TagAttrValue("p", "align"), "left|center|right|justify");
}

TEST_F(ShippedTagDatabase, KnowsEveryHtml4AndHtml5Element) {
    const char* elements =
        "A ABBR ACRONYM ADDRESS APPLET AREA B BASE BASEFONT BDO BIG BLOCKQUOTE BODY BR BUTTON "
        "CAPTION CENTER CITE CODE COL COLGROUP DD DEL DFN DIR DIV DL DT EM FIELDSET FONT FORM "
        "FRAME FRAMESET H1 H2 H3 H4 H5 H6 HEAD HR HTML I IFRAME IMG INPUT INS ISINDEX KBD LABEL "
        "LEGEND LI LINK MAP MENU META NOFRAMES NOSCRIPT OBJECT OL OPTGROUP OPTION P PARAM PRE Q "
        "S SAMP SCRIPT SELECT SMALL SPAN STRIKE STRONG STYLE SUB SUP TABLE TBODY TD TEXTAREA "
        "TFOOT TH THEAD TITLE TR TT U UL VAR "
        "ARTICLE ASIDE AUDIO BDI CANVAS DATA DATALIST DETAILS DIALOG EMBED FIGCAPTION FIGURE "
        "FOOTER HEADER HGROUP MAIN MARK METER NAV OUTPUT PICTURE PROGRESS RP RT RUBY SEARCH "
        "SECTION SLOT SOURCE SUMMARY TEMPLATE TIME TRACK VIDEO WBR";
    // SplitCommaText also splits at blanks, which turns the list into names. Items is asked
    // instead of an attribute value because a tag without attributes still has a list, so null
    // means that the tag is absent.
    for (const LString& name : SplitCommaText(elements))
        EXPECT_NE(Tags().Items(name.View()), nullptr) << name.c_str();
    EXPECT_EQ(TagAttrValue("a", "href"), "%URL");
    EXPECT_EQ(TagAttrValue("input", "required"), "%BOOL");
    EXPECT_FALSE(TagAttrValue("video", "onclick").IsEmpty());
    EXPECT_TRUE(TagAttrValue("center", "hidden").IsEmpty()); // HTML 4 only: no HTML5 globals
}

TEST_F(ShippedTagDatabase, AttributeListIsSortedAndComplete) {
    const std::vector<LString>& attributes = Tags().Attributes();
    ASSERT_GT(attributes.size(), 200u);
    // The comparison is strict, so it also rules out two names that differ in letter case alone.
    for (size_t i = 1; i < attributes.size(); ++i)
        EXPECT_LT(CompareNoCase(attributes[i - 1].View(), attributes[i].View()), 0);
    for (const char* name : {"ALIGN", "HREF", "SRC", "ONCLICK", "CONTENTEDITABLE", "VALIGN"})
        EXPECT_TRUE(std::find(attributes.begin(), attributes.end(), LString(name)) !=
                    attributes.end())
            << name;
}

TEST(TagDatabaseLoadTest, MissingFileRaisesEDosNamingIt) {
    ScratchFolder folder;
    // Tags.dat is not written, so it is the file that the error must name.
    folder.Write("Attributes.dat", "HREF\r\n");
    SetProgramDir(folder.ProgramPath());
    // A try block lets the test inspect the code and the message. FAIL() records a failure and
    // returns without throwing EDos, so the handler cannot mistake it for the expected error.
    try {
        LoadTagDatabase();
        FAIL() << "no error";
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorFileNotFound);
        EXPECT_NE(e.Message().View().find("Tags.dat"), std::string_view::npos)
            << e.Message().c_str();
    }
}

TEST(TagDatabaseLoadTest, MissingProgramFolderRaisesEDosNamingIt) {
    ScratchFolder folder;
    // Nothing here creates "gone", so the folder itself is missing and its name must appear in the
    // message.
    SetProgramDir(folder.ProgramPath("gone"));
    try {
        LoadTagDatabase();
        FAIL() << "no error";
    } catch (const EDos& e) {
        EXPECT_NE(e.Message().View().find("gone"), std::string_view::npos) << e.Message().c_str();
    }
}

TEST(TagDatabaseLoadTest, LoadsFromTheProgramFolderAndLeavesTheCurrentFolder) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    // The current folder is one without data files, so a load that relied on it could not find
    // them. The last check shows that loading does not change the current folder either.
    ASSERT_TRUE(platform::SetCurrentFolder(elsewhere.ProgramPath()));
    // B is written before A, so the expected order below comes from sorting.
    folder.Write("Attributes.dat", "B\r\nA\r\n");
    folder.Write("Tags.dat", "X ALIGN=1\r\n");
    SetProgramDir(folder.ProgramPath());
    LoadTagDatabase();
    EXPECT_EQ(TagAttrValue("x", "align"), "1");
    EXPECT_EQ(Tags().Attributes(), (std::vector<LString>{"A", "B"}));
    EXPECT_EQ(platform::CurrentFolder(), elsewhere.ProgramPath());
}

} // namespace
