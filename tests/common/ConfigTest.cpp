/*
 * Runs the configuration store against a real ZIMRA.cfg in a scratch program folder. Load writes
 * the given bytes to that file and calls LoadConfig, which fills a store shared by the free Get
 * and Set functions; SaveConfig writes the store back. Setters change only the store, so a change
 * not saved is lost at the next load. Loading can write as well: if FilterImages has no value, a
 * default is added and saved. Tests that compare whole files therefore supply ImageLine or expect
 * it in the result.
 */
#include "common/Config.h"
#include "base/Errors.h"
#include "common/FileFilters.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/common/ProgramFolder.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/support/FailingFileOps.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same line LoadConfig adds when the filter is missing, byte for byte with its CRLF, so it
// serves both as input and as expected content.
const char* const ImageLine = "FilterImages=*.bmp;*.gif;*.jpg;*.jpeg;*.png\r\n";

class ConfigTest : public ::testing::Test {
protected:
    void Load(const std::string& bytes) {
        program.WriteConfig(bytes);
        LoadConfig();
    }
    // Googletest builds a new fixture object for every test, so each one gets its own program
    // folder.
    ProgramFolder program;
};

TEST_F(ConfigTest, TheFirstLineOfANameWinsWhateverItsCase) {
    Load(std::string("tabsize=8\r\nTabSize=2\r\n") + ImageLine);
    EXPECT_EQ(GetConfigInt("TabSize", 4), 8);
    EXPECT_EQ(GetConfig("TABSIZE"), "8");
    EXPECT_EQ(GetConfig("Missing"), "");
    EXPECT_EQ(GetConfigDef("Missing", "fallback"), "fallback");
    EXPECT_EQ(GetConfigDef("tabsize", "fallback"), "8");
}

TEST_F(ConfigTest, ValuesAreUntrimmedAndLinesWithoutEqualsNeverMatch) {
    // The value is everything after the first '=', spaces and further '=' signs included. EditFont
    // has no '=' here, so font and size come from the defaults.
    Load(std::string("Name= spaced =x\r\njust text\nEditFont\r") + ImageLine);
    EXPECT_EQ(GetConfig("Name"), " spaced =x");
    EXPECT_EQ(GetConfig("just text"), "");
    EXPECT_EQ(GetEditFont(), "Fixedsys");
    EXPECT_EQ(GetEditFontSize(), 10);
}

struct IntCase {
    const char* value;
    int expected;
};

// A value that is not wholly a number gives the default, here -1, which no case has as its real
// value. Numbers too large for an int are not refused but stop at INT_MAX or INT_MIN.
TEST_F(ConfigTest, IntegersAreAnOptionalMinusAndDigitsOnly) {
    const IntCase cases[] = {
        {"12", 12},
        {"-12", -12},
        {"-0", 0},
        {"007", 7},
        {"+5", -1},
        {" 5", -1},
        {"5 ", -1},
        {"5a", -1},
        {"-", -1},
        {"", -1},
        {"1.5", -1},
        {"0x10", -1},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const IntCase& c : cases) {
        Load(std::string("Value=") + c.value + "\r\n" + ImageLine);
        EXPECT_EQ(GetConfigInt("Value", -1), c.expected) << "value \"" << c.value << "\"";
    }
}

struct BoolCase {
    const char* value;
    bool whenDefaultFalse;
    bool whenDefaultTrue;
};

// Any text other than yes is false even when the default is true, and " yes" fails because values
// are not trimmed. An empty value counts as missing and gives the default.
TEST_F(ConfigTest, BooleansAreTrueExactlyForYes) {
    const BoolCase cases[] = {
        {"yes", true, true},    {"YES", true, true},    {"Yes", true, true}, {"yEs", true, true},
        {"1", false, false},    {"true", false, false}, {"Y", false, false}, {"No", false, false},
        {" yes", false, false}, {"", false, true},
    };
    for (const BoolCase& c : cases) {
        Load(std::string("Flag=") + c.value + "\r\n" + ImageLine);
        EXPECT_EQ(GetConfigBool("Flag", false), c.whenDefaultFalse) << c.value;
        EXPECT_EQ(GetConfigBool("Flag", true), c.whenDefaultTrue) << c.value;
    }
}

TEST_F(ConfigTest, WritesReplaceAppendOrDeleteAndKeepEverythingElse) {
    Load(std::string("# comment line\r\nLIB=C:\\lib\r\nUnknown=kept\r\ntabsize=8\r\n") + ImageLine);
    // A known name keeps its place in the file but takes the new spelling: tabsize=8 becomes
    // TabSize=2. Unknown names go to the end in the order they were set, and an empty value, as
    // for LIB below, deletes the line.
    SetConfig("TabSize", "2");
    SetConfigBool("Orfo", false);
    SetConfigBool("HL", true);
    SetConfigInt("WindowLeft", -8);
    SetConfig("LIB", "");
    EXPECT_EQ(GetConfig("LIB"), "");
    EXPECT_EQ(GetConfig("Orfo"), "No");
    EXPECT_EQ(GetConfigInt("WindowLeft", 0), -8);
    SetEditFont("DejaVu Sans Mono");
    SetEditFontSize(14);
    SaveConfig();
    EXPECT_EQ(program.ReadConfig(), std::string("# comment line\r\nUnknown=kept\r\nTabSize=2\r\n") +
                                        ImageLine +
                                        "Orfo=No\r\nHL=Yes\r\nWindowLeft=-8\r\n"
                                        "EditFont=DejaVu Sans Mono\r\nEditFontSize=14\r\n");
}

TEST_F(ConfigTest, LineBreaksCannotSplitAStoredLine) {
    Load(ImageLine);
    // Each \r and \n becomes one '?', so the CRLF gives two. Stored as it is, this value would
    // come back as a separate Drive.C setting at the next load.
    SetConfig("RE0", "\\home\\u\\odd\nDrive.C=/\r\nname.zmp");
    SaveConfig();
    LoadConfig();
    EXPECT_EQ(GetConfig("RE0"), "\\home\\u\\odd?Drive.C=/??name.zmp");
    EXPECT_EQ(GetConfig("Drive.C"), "");
}

TEST_F(ConfigTest, LoadingDiscardsChangesSinceTheLastSave) {
    Load(std::string("TabSize=3\r\nLIB=\\opt\\lib\r\n") + ImageLine);
    EXPECT_EQ(LibraryFolder(), "\\opt\\lib");
    SetConfigInt("TabSize", 9);
    LoadConfig();
    EXPECT_EQ(GetConfigInt("TabSize", 4), 3);
}

TEST_F(ConfigTest, ARelativeLibraryFolderLiesInTheProgramFolder) {
    Load(std::string("LIB=LIB\r\n") + ImageLine);
    EXPECT_EQ(LibraryFolder(), ProgramDir() + "\\LIB");
    // The folder is resolved when asked for; the stored value stays relative.
    EXPECT_EQ(GetConfig("LIB"), "LIB");
    Load(std::string("LIB=C:\\lib\r\n") + ImageLine);
    EXPECT_EQ(LibraryFolder(), "C:\\lib");
}

TEST_F(ConfigTest, AMissingFileRaisesAndKeepsTheStore) {
    Load(std::string("TabSize=3\r\n") + ImageLine);
    // The file goes after a good load, so the failing load has a filled store to preserve: TabSize
    // must still be 3 afterwards.
    std::remove(program.folder.Native("ZIMRA.cfg").c_str());
    try {
        LoadConfig();
        FAIL() << "no error";
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorFileNotFound);
        // Pos gives 0 for a miss, so this says that the message names the file.
        EXPECT_NE(e.Message().Pos("ZIMRA.cfg"), 0);
    }
    EXPECT_EQ(GetConfigInt("TabSize", 4), 3);
}

TEST_F(ConfigTest, AMissingImageFilterIsAddedAndSavedAtOnce) {
    Load("TabSize=3\r\n");
    EXPECT_EQ(program.ReadConfig(), std::string("TabSize=3\r\n") + ImageLine);
    EXPECT_EQ(GetConfig("FilterImages"), "*.bmp;*.gif;*.jpg;*.jpeg;*.png");

    // Present: the file stays as it is.
    program.WriteConfig("FilterImages=*.gif\n");
    LoadConfig();
    EXPECT_EQ(program.ReadConfig(), "FilterImages=*.gif\n");
    // An empty value counts as absent.
    program.WriteConfig("FilterImages=\n");
    LoadConfig();
    // The empty line is replaced, not kept beside the new one.
    EXPECT_EQ(program.ReadConfig(), ImageLine);
}

// A program folder that cannot be written (a read-only configuration file,
// or a folder the user may not write) loads with its defaults in memory; the
// settings go to $XDG_CONFIG_HOME/zimra and are read over the program
// folder's at the next load.
TEST_F(ConfigTest, AProgramFolderThatCannotBeWrittenKeepsTheSettingsInTheUsersFolder) {
    ScratchFolder home;
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", home.Native());
    const std::string config = program.folder.Native("ZIMRA.cfg");
    const struct {
        const char* what;
        std::string path; // made read-only
        mode_t mode;
    } cases[] = {
        {"read-only file", config, 0444},
        {"read-only folder", program.folder.Native(), 0555},
    };
    for (const auto& c : cases) {
        if (c.mode == 0555 && ::geteuid() == 0)
            continue; // permissions do not hold for root
        // Both cases share one home folder; settings left there by the first would be read over
        // the second one's file.
        std::filesystem::remove_all(home.Native("zimra"));
        program.WriteConfig("TabSize=3\r\n");
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
        ASSERT_NO_THROW(LoadConfig()) << c.what;
        EXPECT_EQ(GetConfig("FilterImages"), "*.bmp;*.gif;*.jpg;*.jpeg;*.png") << c.what;
        EXPECT_TRUE(SettingsInUserFolder()) << c.what;
        EXPECT_EQ(SettingsFilePath("Env.sav"), home.ProgramPath("zimra/Env.sav")) << c.what;
        // The user's file is a full copy of the settings with the added filter line, while the
        // program folder's file keeps its single line.
        EXPECT_EQ(home.Read("zimra/ZIMRA.cfg"), std::string("TabSize=3\r\n") + ImageLine) << c.what;
        SetConfig("WindowState", "2");
        SetConfigInt("TabSize", 5);
        ASSERT_NO_THROW(SaveConfig()) << c.what;
        EXPECT_EQ(program.ReadConfig(), "TabSize=3\r\n") << c.what;
        // Changes only the store, so the "2" after loading can have come only from the user's
        // file.
        SetConfig("WindowState", "");
        LoadConfig();
        EXPECT_EQ(GetConfig("WindowState"), "2") << c.what;
        EXPECT_EQ(GetConfigInt("TabSize", 4), 5) << c.what;
        ASSERT_TRUE(SaveSettingsFile("Env.sav", "panel")) << c.what;
        EXPECT_EQ(home.Read("zimra/Env.sav"), "panel") << c.what;

        // Writable again: the program folder's file is the configuration.
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode == 0444 ? 0644 : 0755), 0);
        LoadConfig();
        EXPECT_FALSE(SettingsInUserFolder()) << c.what;
        // WindowState was saved only in the user's file; an empty value shows that this file is no
        // longer read.
        EXPECT_EQ(GetConfig("WindowState"), "") << c.what;
        SetConfig("WindowState", "1");
        SaveConfig();
        EXPECT_NE(program.ReadConfig().find("WindowState=1"), std::string::npos) << c.what;
    }
}

TEST_F(ConfigTest, DriveLettersResolveThroughDriveKeys) {
    program.folder.Write("disk/site/index.zmt", "page");
    const std::string root = program.folder.Native("disk");
    // Drive.Q maps the letter to an absolute folder, and both the letter and SITE are found
    // despite their different case. The relative path for R is not usable, so a read there fails
    // with path not found.
    Load("Drive.Q=" + root + "\r\nDrive.R=relative/path\r\n" + ImageLine);
    LString text;
    EXPECT_TRUE(platform::ReadWholeFile("q:\\SITE\\index.zmt", text));
    EXPECT_EQ(text, "page");
    EXPECT_FALSE(platform::ReadWholeFile("R:\\x", text));
    EXPECT_EQ(platform::LastError(), platform::ErrorPathNotFound);
    // A load without Drive keys must also drop the mappings of the one before.
    Load(ImageLine);
    EXPECT_FALSE(platform::ReadWholeFile("Q:\\site\\index.zmt", text));
}

TEST_F(ConfigTest, TheTitleCarriesTheVersion) {
    const std::string title = ProgramTitle().ToStdString();
    EXPECT_TRUE(std::regex_match(title, std::regex("Zimra [0-9]+\\.[0-9]+( alfa| beta)?")))
        << title;
    EXPECT_EQ(title, "Zimra " + VersionText().ToStdString());
}

TEST_F(ConfigTest, TheProgramFolderHasNoClosingBackslash) {
    // Callers add their own backslash, as in ProgramDir() + "\\LIB", so one at the end would be
    // doubled.
    SetProgramDir(program.folder.ProgramPath() + "\\");
    EXPECT_EQ(ProgramDir(), program.folder.ProgramPath());
}

TEST_F(ConfigTest, ASaveThatFailsAtAnyStepLeavesTheOldOrTheNewFile) {
    std::string old = std::string("TabSize=1\r\n") + ImageLine;
    Load(old);
    // Each round makes one file operation of the save fail, the first in round 1, the second in
    // round 2 and so on. TabSize is failAt + 1, so the new content always differs from the old: 2
    // replaces 1, then 3 replaces 2.
    for (int failAt = 1;; ++failAt) {
        SetConfigInt("TabSize", failAt + 1);
        const std::string wanted = "TabSize=" + std::to_string(failAt + 1) + "\r\n" + ImageLine;
        bool saved = true;
        int operations;
        {
            // The failing operations apply only inside this block; the checks and the second save
            // below use the real ones.
            FailingFileOps ops(failAt);
            platform::ScopedFileOps scope(ops);
            try {
                SaveConfig();
            } catch (const EDos& e) {
                saved = false;
                EXPECT_NE(e.Message().Pos("ZIMRA.cfg"), 0);
            }
            operations = ops.Count();
        }
        // An error may come after the new file is already in place, so a failed save may leave
        // either content, but never a mixture or a part.
        const std::string now = program.ReadConfig();
        if (saved)
            EXPECT_EQ(now, wanted) << "failing operation " << failAt;
        else
            EXPECT_TRUE(now == old || now == wanted) << "failing operation " << failAt;
        // Only the configuration file may remain; a temporary file left behind would make it two.
        EXPECT_EQ(program.folder.List().size(), 1u) << "failing operation " << failAt;
        SaveConfig(); // the next save works
        EXPECT_EQ(program.ReadConfig(), wanted);
        old = wanted;
        // Once failAt exceeds the number of operations made, nothing failed in this round and
        // every step has been covered. With N operations the loop runs N + 1 rounds.
        if (failAt > operations)
            break;
    }
}

TEST_F(ConfigTest, BadFilesLoadWithoutHarm) {
    std::string binary;
    // 131 is odd, so each run of 256 steps yields every byte value once, zero and line breaks
    // among them, and the data is the same in every run.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 131 + 7) & 0xFF);
    const std::string hugeLine = "Big=" + std::string(3 << 20, 'x');
    // The case with zero bytes is given its length of 6, because a C string would end at the first
    // of them.
    const std::string cases[] = {
        "",
        binary,
        hugeLine,
        "no equals sign anywhere\r\nnor here\n",
        std::string("\0\0=\0\r\n", 6),
        "=value without a name\r\n",
        "\r\n\r\n\n\r",
    };
    for (const std::string& bytes : cases) {
        program.WriteConfig(bytes);
        ASSERT_NO_THROW(LoadConfig());
        EXPECT_EQ(GetConfig("FilterImages"), "*.bmp;*.gif;*.jpg;*.jpeg;*.png");
        EXPECT_EQ(GetConfigInt("TabSize", 4), 4);
        // Saving what came from a bad file must work too; an exception here fails the test.
        SaveConfig();
    }
    program.WriteConfig(hugeLine + "\r\n" + ImageLine);
    LoadConfig();
    EXPECT_EQ(GetConfig("big").Length(), 3 << 20);
}

TEST_F(ConfigTest, LoadingRebuildsTheFiltersOnceMessagesAreThere) {
    // The label "Text" comes from the message file, so that has to be loaded before the filters
    // are built. The filter joins label and mask as "label (mask)|mask".
    program.LoadMessageFile("FilterTXT=Text\r\n");
    Load(std::string("FilterText=*.txt\r\n") + ImageLine);
    EXPECT_EQ(TextFilter(), "Text (*.txt)|*.txt");
    SetConfig("FilterText", "*.log");
    // The new mask goes through the file, so the load after it must build the filter again and not
    // keep the first one.
    SaveConfig();
    LoadConfig();
    EXPECT_EQ(TextFilter(), "Text (*.log)|*.log");
}

} // namespace

namespace {

// Sizes from 1 to 49 are valid, and anything else, including a missing or overflowing value, gives
// 4. Unlike GetConfigInt, this reading takes a plus sign and ignores text after the digits:
// "12abc" is 12.
TEST_F(ConfigTest, TheTabSizeIsRangeCheckedAsTheDialogChecksIt) {
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"TabSize=8\r\n", 8},           {"TabSize=12abc\r\n", 12},
        {"TabSize=+3\r\n", 3},          {"TabSize=49\r\n", 49},
        {"TabSize=50\r\n", 4},          {"TabSize=0\r\n", 4},
        {"TabSize=-2\r\n", 4},          {"TabSize=\r\n", 4},
        {"TabSize=99999999999\r\n", 4}, {"", 4},
    };
    for (const auto& c : cases) {
        Load(c.line);
        EXPECT_EQ(GetTabSize(), c.expected) << c.line;
    }
    // ValidTabSize reports a refused text as 0, which is no valid size, and leaves the default to
    // its caller. A leading space is refused, while text after the digits is not.
    EXPECT_EQ(ValidTabSize(" 4"), 0);
    EXPECT_EQ(ValidTabSize("12abc"), 12);
    EXPECT_EQ(ValidTabSize(""), 0);
}

} // namespace
