/*
 * Checks the string functions that read and rebuild one project entry line, whose fields are
 * separated by stars, and those that derive an output name, a class or a base name from a path.
 * The tests feed literal lines or small tables to free functions, so they share no state and may
 * run in any order. Together the line tests fix one layout, counted from 1: source and output
 * first, flags and editor state in the middle, and the remark last, in field 11.
 */
#include "project/ProjectEntry.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* path;
    const char* expected;
};

// Only the part after the last dot is looked at, in any letter case. So "a.b.zmt" gives
// "a.b.html", while "a.zmt.bak" ends in "bak" and keeps its name.
TEST(DefaultOutputNameTest, MacroSourcesAndModulesBecomeHtmlOthersKeepTheirName) {
    const NameCase cases[] = {
        {"a\\b\\Page.ZMT", "Page.html"},
        {"x.rm", "x.html"},
        {"img\\logo.gif", "logo.gif"},
        {"index.html", "index.html"},
        {"a.b.zmt", "a.b.html"},
        {"C:\\site\\pages\\index.Zmt", "index.html"},
        {"pages\\zmt", "zmt"}, // no dot, no extension to replace
        {"pages\\a.zmt.bak", "a.zmt.bak"},
        {"pages\\", ""},
        {"", ""},
        {".zmt", ".html"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(DefaultOutputName(c.path), c.expected) << c.path;
}

// A name without a dot comes back whole, but "x." has an empty extension and gives an empty class.
TEST(ExtensionClassTest, PageKindsShareOneClass) {
    const NameCase cases[] = {
        {"index.htm", "*"},   {"index.HTML", "*"},  {"a\\index.zmt", "*"},
        {"lib.Rm", "*"},      {"index.css", "CSS"}, {"logo.gif", "GIF"},
        {"README", "README"}, {"x.", ""},           {"page.php", "PHP"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(ExtensionClass(c.path), c.expected) << c.path;
}

// Unlike ExtensionClass, a name without a dot gives an empty result here, not the name.
TEST(BaseNameTest, FilePartWithoutExtension) {
    const NameCase cases[] = {
        {"pages\\index.zmt", "index"}, {"a.b.c", "a.b"}, {"README", ""}, {"x\\.htaccess", ""},
        {"C:\\s\\Logo.GIF", "Logo"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(BaseName(c.path), c.expected) << c.path;
}

TEST(EntryFieldsTest, MissingTrailingFieldsReadEmpty) {
    const LString line = "pages\\a.zmt*a.html**0";
    EXPECT_EQ(EntryFieldOf(line, EntryField::Source), "pages\\a.zmt");
    EXPECT_EQ(EntryFieldOf(line, EntryField::Output), "a.html");
    EXPECT_EQ(EntryFieldOf(line, EntryField::StartModule), "");
    EXPECT_EQ(EntryFieldOf(line, EntryField::CompileAlways), "0");
    EXPECT_EQ(EntryFieldOf(line, EntryField::CompileDisabled), "");
    EXPECT_EQ(EntryFieldOf(line, EntryField::Remark), "");
    // Field 3 is empty, so the rest of the line from there is the star before field 4 and then its
    // "0".
    EXPECT_EQ(EntryFieldsFrom(line, 3), "*0");
    EXPECT_EQ(EntryFieldsFrom(line, 9), "");
}

// Digits count up to the first other character, so "3x" reads as 3; a leading blank is not
// skipped, so " 1" reads as 0.
TEST(EntryFieldsTest, FlagsAreNonZeroSignedIntegers) {
    struct FlagCase {
        const char* text;
        bool set;
    } cases[] = {{"1", true},   {"0", false}, {"", false},  {"-1", true},  {"+2", true},
                 {"00", false}, {"x", false}, {"3x", true}, {"-0", false}, {" 1", false}};
    for (const FlagCase& c : cases)
        EXPECT_EQ(IsFlagSet(c.text), c.set) << c.text;
}

TEST(EntryFieldsTest, NewEntriesLeaveFieldThreeEmptyAndCompileAlwaysOff) {
    EXPECT_EQ(NewEntryLine("pages\\a.zmt", "a.html"), "pages\\a.zmt*a.html**0");
}

TEST(EntryFieldsTest, OutputNameChangeKeepsTheRestOfTheLine) {
    EXPECT_EQ(WithOutputName("a.zmt*a.html*lib*1*0*1*5/2***remark*with*stars", "b.html"),
              "a.zmt*b.html*lib*1*0*1*5/2***remark*with*stars");
    // A line too short to have an output field gains just that field, with no padding behind it.
    EXPECT_EQ(WithOutputName("a.zmt", "b.html"), "a.zmt*b.html");
    EXPECT_EQ(WithOutputName("a.zmt*x", "b.html"), "a.zmt*b.html");
}

TEST(EntryFieldsTest, EditorStatePadsTheFirstFiveFieldsAndKeepsTheRest) {
    EXPECT_EQ(WithEditorState("a.zmt*a.html**0", true, "120/3"), "a.zmt*a.html**0**1*120/3*");
    // One field is padded to five by four stars; the flag and position then become fields 6 and 7,
    // and the closing star opens an empty field 8.
    EXPECT_EQ(WithEditorState("a.zmt", false, "0/0"), "a.zmt*****0*0/0*");
    EXPECT_EQ(WithEditorState("a.zmt*a.html**0*1*1*9/9*r8*r9*r10*my*remark", false, "1/0"),
              "a.zmt*a.html**0*1*0*1/0*r8*r9*r10*my*remark");
}

TEST(EntryFieldsTest, RemarksJoinTheirLinesWithByteOne) {
    const LString line = WithRemark("a.zmt*a.html**0", {"first line", "second * line", ""});
    // Seven stars after the "0" of field 4 lead to field 11. Nothing follows the remark, so its
    // own stars need no escape, and the last byte 1 stands for the empty third line.
    EXPECT_EQ(line, "a.zmt*a.html**0*******first line\x01second * line\x01");
    const std::vector<LString> back = RemarkOf(line);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], "first line");
    EXPECT_EQ(back[1], "second * line");
    EXPECT_EQ(back[2], "");
    EXPECT_TRUE(RemarkOf("a.zmt*a.html**0").empty());
    // Replacing a remark drops the old one but keeps fields 1 to 10.
    EXPECT_EQ(WithRemark("a*b*c*d*e*f*g*h*i*j*old\x01remark", {"new"}), "a*b*c*d*e*f*g*h*i*j*new");
    EXPECT_EQ(WithRemark("a.zmt", {}), "a.zmt**********");
}

} // namespace
