/*
 * Checks the helpers that convert paths, classify files by extension, match masks and format small
 * values. RelativePath and AbsolutePath are tested case by case and then as inverses, on drive
 * paths and on POSIX paths written with backslashes. RealCasePath reads stored spellings, so its
 * tests create real files, and they put back the drive map and the current folder because the
 * whole process shares both. The file type tests load messages and settings before they ask.
 * MatchMask is compared with a plain recursive version of its rules.
 */
#include "common/PathHelpers.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/RecordingUi.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row for either direction: the path to convert, the folder it is seen from and the result.
struct PathCase {
    const char* path;
    const char* base;
    const char* expected;
};

TEST(RelativePathTest, SameDriveBecomesRelative) {
    // Folders are compared without regard to case, but the result keeps the target's spelling.
    // Each base folder below the common part costs one "..\": from C:\site\deep\er to
    // c:\other\a.zmt that is three. With no common root, as between two drives or a drive and a
    // POSIX path, the target comes back unchanged.
    const PathCase cases[] = {
        {"C:\\site\\pages\\a.zmt", "C:\\site", "pages\\a.zmt"},
        {"C:\\site\\img\\b.gif", "C:\\site\\old", "..\\img\\b.gif"},
        {"D:\\x\\a.zmt", "C:\\site", "D:\\x\\a.zmt"},
        {"C:\\SITE\\Pages\\A.zmt", "c:\\site", "Pages\\A.zmt"},
        {"c:\\other\\a.zmt", "C:\\site\\deep\\er", "..\\..\\..\\other\\a.zmt"},
        {"C:\\site\\a.zmt", "C:\\site\\", "a.zmt"},
        {"C:\\a.zmt", "C:\\", "a.zmt"},
        {"C:\\a.zmt", "C:", "a.zmt"},
        {"site\\a.zmt", "C:\\site", "site\\a.zmt"},
        {"\\home\\u\\site\\pages\\a.zmt", "\\home\\u\\site", "pages\\a.zmt"},
        {"\\home\\u\\img\\b.gif", "\\home\\u\\site", "..\\img\\b.gif"},
        {"\\etc\\x.txt", "\\home\\u", "..\\..\\etc\\x.txt"},
        {"\\a.zmt", "\\", "a.zmt"},
        {"\\home\\u\\a.zmt", "C:\\site", "\\home\\u\\a.zmt"},
        {"C:\\site\\a.zmt", "\\home\\u", "C:\\site\\a.zmt"},
        {"\\HOME\\U\\Site\\A.zmt", "\\home\\u", "Site\\A.zmt"},
        {"C:\\site", "C:\\site\\old", "..\\"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(RelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;
}

TEST(RelativePathTest, TooShortTargetsAreAnAssertionFailure) {
    // The helper asserts more than two characters, so these lengths of 0 and 2 must fail.
    for (const char* target : {"", "C:", "ab"}) {
        try {
            RelativePath(target, "C:\\site");
            FAIL() << target;
        } catch (const Exception& e) {
            const std::string text = e.Message().ToStdString();
            // Looking from position 0 tests for a prefix, which leaves the line number at the end
            // of the message open to change.
            EXPECT_EQ(text.rfind("Assertion failed: Name.Length()>2, file: common, line: ", 0), 0u)
                << text;
        }
    }
}

TEST(AbsolutePathTest, ResolvesAgainstTheBase) {
    // Steps above the root are dropped, so three "..\" from C:\site still give C:\a.zmt. A result
    // that is the root keeps its backslash, a doubled backslash counts as one, and an empty path
    // gives the base itself.
    const PathCase cases[] = {
        {"..\\old\\a.zmt", "C:\\site\\new", "C:\\site\\old\\a.zmt"},
        {".\\a.zmt", "C:\\site", "C:\\site\\a.zmt"},
        {"a.zmt", "C:\\site\\", "C:\\site\\a.zmt"},
        {"D:\\x\\a.zmt", "C:\\site", "D:\\x\\a.zmt"},
        {"..\\a.zmt", "C:\\site", "C:\\a.zmt"},
        {"..\\..\\..\\a.zmt", "C:\\site", "C:\\a.zmt"},
        {"..", "C:\\site", "C:\\"},
        {"sub\\\\x", "C:\\site", "C:\\site\\sub\\x"},
        {"", "C:\\site", "C:\\site"},
        {"\\home\\u\\a.zmt", "C:\\site", "\\home\\u\\a.zmt"},
        {"..\\img\\b.gif", "\\home\\u\\site", "\\home\\u\\img\\b.gif"},
        {"..\\..\\x", "\\home", "\\x"},
        {"pages\\a.zmt", "\\", "\\pages\\a.zmt"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(AbsolutePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
}

TEST(AbsolutePathTest, RelativeAndAbsoluteRoundTrip) {
    // Drive and POSIX paths are mixed on purpose. For such a pair RelativePath returns the target
    // as it is, and AbsolutePath must then not put the base in front of it.
    const char* bases[] = {"C:\\site", "C:\\site\\deep\\folder", "C:\\", "\\home\\u\\site", "\\"};
    const char* targets[] = {"C:\\site\\a.zmt", "C:\\other\\img\\b.gif",
                             "C:\\x.zmt",       "\\home\\u\\site\\p\\a.zmt",
                             "\\etc\\hosts",    "\\home\\v\\q.rm"};
    for (const char* base : bases)
        for (const char* target : targets)
            EXPECT_EQ(AbsolutePath(RelativePath(target, base), base), target)
                << target << " from " << base;
}

// Gives each test a folder of its own with real files, since the stored spelling can be learned
// only from the file system.
class RealCasePathTest : public ::testing::Test {
protected:
    ScratchFolder temp;
};

TEST_F(RealCasePathTest, ComponentsTakeTheirStoredSpelling) {
    temp.Write("Program Files/Site/Index.ZMT", "");
    const LString root = temp.ProgramPath();
    EXPECT_EQ(RealCasePath(root + "\\program files\\SITE\\index.zmt"),
              root + "\\Program Files\\Site\\Index.ZMT");
    // The drive keeps the given case.
    platform::SetDriveMap({{'C', temp.Native()}});
    EXPECT_EQ(RealCasePath("c:\\program files\\site"), "c:\\Program Files\\Site");
    // The map must be emptied again, or C: would keep pointing at this folder in later tests. In
    // the next check "program files" exists and "none" does not, and then even the part that was
    // found keeps its given spelling.
    platform::SetDriveMap({});
    // Not found anywhere: unchanged.
    EXPECT_EQ(RealCasePath(root + "\\program files\\none\\x.zmt"),
              root + "\\program files\\none\\x.zmt");
    EXPECT_EQ(RealCasePath("Q:\\unmapped"), "Q:\\unmapped");
    EXPECT_EQ(RealCasePath(""), "");
}

TEST_F(RealCasePathTest, RelativePathsUseTheCurrentFolderAndKeepTheirFirstComponent) {
    temp.Write("Site/Pages/A.zmt", "");
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end.
    const LString saved = platform::CurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(temp.ProgramPath()));
    EXPECT_EQ(RealCasePath("site"), "Site");
    EXPECT_EQ(RealCasePath("Site\\pages\\a.zmt"), "Site\\Pages\\A.zmt");
    // A first component is left alone when more follows it, so "site" stays and just "Pages" is
    // corrected. Standing alone, as in the first check, it is also the last component and does get
    // its stored spelling.
    EXPECT_EQ(RealCasePath("site\\pages"), "site\\Pages");
    EXPECT_EQ(RealCasePath("missing"), "missing");
    EXPECT_EQ(RealCasePath(".\\site"), "Site");               // the leading dot folder goes
    EXPECT_EQ(platform::CurrentFolder(), temp.ProgramPath()); // restored
    platform::SetCurrentFolder(saved);
}

TEST_F(RealCasePathTest, OtherLookupFailuresRaise) {
    // A link that points at itself cannot be looked into.
    ASSERT_EQ(::symlink("loop", temp.Native("loop").c_str()), 0);
    EXPECT_THROW(RealCasePath(temp.ProgramPath() + "\\loop\\x"), EDos);
    // Root may read a folder whatever its mode, so the check below would not throw.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    // With mode 0 the folder cannot be searched for the stored spelling of INNER, and that is an
    // error rather than a missing file. The mode is put back afterwards so that the folder can be
    // entered and removed again.
    temp.Write("locked/inner/x", "");
    ::chmod(temp.Native("locked").c_str(), 0);
    EXPECT_THROW(RealCasePath(temp.ProgramPath() + "\\locked\\INNER"), EDos);
    ::chmod(temp.Native("locked").c_str(), 0755);
}

class FileTypeTest : public ::testing::Test {
protected:
    // Writing the file is not enough: the settings in memory change when LoadConfig reads it.
    // Tests call this again to switch filters halfway.
    void Configure(const std::string& config) {
        program.WriteConfig(config);
        LoadConfig();
    }
    ProgramFolder program;
};

TEST_F(FileTypeTest, HtmlFilesByTheExtensionsOfTheMasks) {
    program.LoadMessageFile("");
    Configure("");
    // Without a dot the whole name counts as the extension.
    for (const char* name : {"page.PHP3", "a.htm", "C:\\site\\x.Html", "y.shtml", "php", "HTM"})
        EXPECT_TRUE(IsHTMLFile(name)) << name;
    for (const char* name : {"page.zmt", "a.html.bak", "x.", "html5"})
        EXPECT_FALSE(IsHTMLFile(name)) << name;
    // Only what follows the dot of a mask is used. So page?.* contributes the extension "*", which
    // b.* has literally and page1.htm has not. The setting also replaces the default list, as htm
    // no longer counts.
    Configure("FilterHTML=*.xhtml;page?.*\r\n");
    EXPECT_TRUE(IsHTMLFile("a.XHTML"));
    EXPECT_TRUE(IsHTMLFile("b.*")); // wildcards compare literally
    EXPECT_FALSE(IsHTMLFile("page1.htm"));
}

TEST_F(FileTypeTest, EditableFiles) {
    program.LoadMessageFile("");
    // README has no dot and so counts as an extension of that name, which readme.md does not have.
    // The html, zmt, rm and css files are editable without being listed here.
    Configure("FilterText=*.txt;*.js;README\r\n");
    for (const char* name : {"a.html", "b.txt", "c.JS", "d.zmt", "e.RM", "f.css", "README"})
        EXPECT_TRUE(IsEditableFile(name)) << name;
    for (const char* name : {"logo.gif", "x.zmp", "archive.zip", "readme.md"})
        EXPECT_FALSE(IsEditableFile(name)) << name;
}

// The rules written out as a recursion, to compare with the implementation.
bool ReferenceMatch(std::string_view m, std::string_view n) {
    const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (m.empty())
        return n.empty();
    if (m[0] == '*') {
        // A star takes in the stars and question marks right behind it. For "*?" k becomes 2,
        // nothing is left of the mask, and even an empty name matches.
        size_t k = 1;
        while (k < m.size() && (m[k] == '*' || m[k] == '?'))
            ++k;
        const std::string_view rest = m.substr(k);
        if (rest.empty())
            return true;
        // Tries the rest of the mask at each place in the name. The cost grows quickly with the
        // number of stars, which is bearable for the short masks used here.
        for (size_t i = 0; i <= n.size(); ++i)
            if (ReferenceMatch(rest, n.substr(i)))
                return true;
        return false;
    }
    // At the end of the name a question mark matches nothing and is skipped, so "a?" matches "a"
    // as well as "ab".
    if (m[0] == '?')
        return n.empty() ? ReferenceMatch(m.substr(1), n)
                         : ReferenceMatch(m.substr(1), n.substr(1));
    return !n.empty() && up(m[0]) == up(n[0]) && ReferenceMatch(m.substr(1), n.substr(1));
}

TEST(MatchMaskTest, AgreesWithTheRulesOnRandomMasks) {
    // The fixed seed gives the same masks on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    const char maskChars[] = "ab*?.";
    // Names have both letter cases but no wildcards, while masks have lower case letters, so
    // folding is tested too. Lengths run from 0 to 6, which includes empty masks and names.
    const char nameChars[] = "abAB.";
    for (int round = 0; round < 20000; ++round) {
        std::string mask, name;
        for (int i = static_cast<int>(rng() % 7); i > 0; --i)
            mask += maskChars[rng() % 5];
        for (int i = static_cast<int>(rng() % 7); i > 0; --i)
            name += nameChars[rng() % 5];
        ASSERT_EQ(MatchMask(LString(mask), LString(name)), ReferenceMatch(mask, name))
            << "mask \"" << mask << "\" name \"" << name << "\"";
    }
}

TEST(MatchFilterTest, MasksOfEveryListMatchBaseAndExtensionApart) {
    // Fields are separated by bars and the masks within a field by semicolons. Base and extension
    // are matched apart: "*.*" accepts README because a star also matches an empty extension,
    // while "*" asks for an empty extension and so refuses a.txt.
    const LString filter = "Text files (*.txt)|*.txt;*.*|HTML|*.htm;*.html|Bare|*";
    EXPECT_TRUE(MatchFilter("README", "Text|*.txt;*.*"));
    EXPECT_TRUE(MatchFilter("a.b.c", "x|*.*"));
    EXPECT_TRUE(MatchFilter("page.HTML", "HTML|*.htm;*.html"));
    EXPECT_FALSE(MatchFilter("page.html", "*.html")); // a lone field is a description
    EXPECT_FALSE(MatchFilter("a.txt", "Text|*"));     // no dot: only names without one
    EXPECT_TRUE(MatchFilter("Makefile", "Text|*"));
    // Only the 2nd, 4th ... fields hold masks.
    EXPECT_FALSE(MatchFilter("a.txt", "*.txt|Desc|*.htm"));
    EXPECT_FALSE(MatchFilter("a.htm", "*.txt|Desc|*.htm"));
    EXPECT_TRUE(MatchFilter("a.htm", "Desc|*.txt|Desc|*.htm"));
    EXPECT_TRUE(MatchFilter("x.zmt", filter));
    EXPECT_FALSE(MatchFilter("x.zmt", ""));
    // The dot in the folder name must not be taken for the start of the extension.
    EXPECT_TRUE(MatchFilter("C:\\site.v2\\index.txt", "T|*.txt"));
}

TEST(CharacterTest, LatinLettersAndDigitsOnly) {
    // Runs through all byte values. Those from 128 up become negative where char is signed, and
    // they must count as neither letter nor digit.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(IsLatinLetter(ch), (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
        EXPECT_EQ(IsDigit(ch), c >= '0' && c <= '9') << c;
    }
}

TEST(ColorToHexTest, RedGreenBlueFromWindowsColours) {
    // Windows colours hold red in the lowest byte, so the bytes come out in reverse order:
    // 13164222 is C8DEBE in hexadecimal and gives BEDEC8. The top byte is dropped, as the last
    // check shows.
    EXPECT_EQ(ColorToHex(255), "FF0000");
    EXPECT_EQ(ColorToHex(0x00FF00), "00FF00");
    EXPECT_EQ(ColorToHex(0xFF0000), "0000FF");
    EXPECT_EQ(ColorToHex(13164222), "BEDEC8");
    EXPECT_EQ(ColorToHex(0), "000000");
    EXPECT_EQ(ColorToHex(0xFF123456), "563412");
}

TEST(SetAttributeValueTest, UpdatesAppendsAndDeletes) {
    // Names are found in any case, and an updated line keeps its own spelling of the name. A whole
    // number, also a negative one, is written bare and other values in quotes. An empty value
    // deletes the line, or does nothing if there is none.
    std::vector<LString> lines = {"src=\"a.gif\"", "Width=10", "alt", "Border=1"};
    SetAttributeValue(lines, "WIDTH", "20");
    SetAttributeValue(lines, "SRC", "b c.gif");
    SetAttributeValue(lines, "HEIGHT", "-5");
    SetAttributeValue(lines, "ALIGN", "left");
    SetAttributeValue(lines, "BORDER", "");
    SetAttributeValue(lines, "ALT", "text"); // "alt" without "=" is no such line
    SetAttributeValue(lines, "NONE", "");
    EXPECT_EQ(lines, (std::vector<LString>{"src=\"b c.gif\"", "Width=20", "alt", "HEIGHT=-5",
                                           "ALIGN=\"left\"", "ALT=\"text\""}));
    // A lone minus sign is not a number and gets quotes. HEIGHT is at index 3 because the Border
    // line was deleted.
    SetAttributeValue(lines, "HEIGHT", "-");
    EXPECT_EQ(lines[3], "HEIGHT=\"-\"");
}

TEST(SetAttributeValueTest, QuoteInAValueIsWrittenAsEntity) {
    std::vector<LString> lines = {"alt=\"x\""};
    // A raw quote would end the value early, so it is replaced. The ampersand stays as it is.
    SetAttributeValue(lines, "ALT", "say \"hi\" & go");
    SetAttributeValue(lines, "TITLE", "\"");
    EXPECT_EQ(lines, (std::vector<LString>{"alt=\"say &quot;hi&quot; & go\"", "TITLE=\"&quot;\""}));
}

TEST(PollBreakTest, AsksTheUserInterface) {
    ScopedRecordingUi recording;
    EXPECT_FALSE(PollBreak());
    recording.ui.breakRequested = true;
    EXPECT_TRUE(PollBreak());
}

} // namespace
