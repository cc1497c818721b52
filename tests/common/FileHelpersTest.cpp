/*
 * Exercises the file helpers against real files in a scratch folder: opening, dates, temporary
 * names, moving, folder trees, listings and starting programs. Failures are expected as EDos,
 * whose message carries the error code and the path or paths. The strict helpers raise on a
 * missing source, while those named IfExists pass over it. Tests that change the current folder or
 * the drive map put it back, because that state outlives the test. Those on the user interface
 * replace it with a recorder or use the headless one.
 */
#include "common/FileHelpers.h"
#include "base/Errors.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/RecordingUi.h"
#include "tests/support/ScratchFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    // Gives a scratch path in the program's form, so `relative` is written with backslashes.
    // temp.Write and temp.Read take forward slashes instead.
    LString Path(const char* relative) const { return temp.ProgramPath() + "\\" + relative; }
    // The text of the EDos that `action` raises, "" when it raises none.
    template <typename Action>
    static std::string ErrorOf(Action action) {
        // Only EDos is caught; another exception leaves the helper and fails the test.
        try {
            action();
        } catch (const EDos& e) {
            return e.Message().ToStdString();
        }
        return std::string();
    }
    ScratchFolder temp;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(FileHelpersTest, ErrorsNameThePathOrBothPaths) {
    const std::string missing = ErrorOf([&] { OpenFileForReading(Path("none.txt")); });
    EXPECT_TRUE(Contains(missing, "(2): ")) << missing;
    EXPECT_TRUE(Contains(missing, "none.txt")) << missing;
    temp.Write("a", "A");
    temp.Write("b", "B");
    // Both files exist, so the move must refuse to overwrite "b". An operation on two paths
    // reports them as "source -> target".
    const std::string moved = ErrorOf([&] { MoveFileTo(Path("a"), Path("b")); });
    EXPECT_TRUE(Contains(moved, "(80): ")) << moved;
    EXPECT_TRUE(Contains(moved, "a -> ")) << moved;
    EXPECT_TRUE(Contains(moved, "\\b")) << moved;
    const std::string copied = ErrorOf([&] { CopyFileTo(Path("a"), Path("b"), false); });
    EXPECT_TRUE(Contains(copied, " -> ")) << copied;
    // The folder "x" itself is missing here, which gives code 3; a missing file in an existing
    // folder gave 2 above.
    EXPECT_EQ(ErrorOf([&] { GetFileSize(Path("x\\y")); }).find("(3)") != std::string::npos, true);
}

TEST_F(FileHelpersTest, OpenReadsAndSharesForReadingAndWriting) {
    temp.Write("f.txt", "12345");
    // The file was written as "f.txt", so this also needs a lookup that ignores case.
    platform::File file = OpenFileForReading(Path("F.TXT"));
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5);
    platform::File other;
    // `file` is still open, so opening for writing succeeds only if OpenFileForReading shared the
    // file for writing.
    EXPECT_TRUE(other.Open(Path("f.txt"), platform::Creation::OpenExisting, platform::AccessWrite,
                           platform::ShareRead | platform::ShareWrite));
}

TEST_F(FileHelpersTest, CurrentFolderGetAndSet) {
    temp.Write("sub/x", "");
    // The current folder belongs to the whole process, so it is saved here and restored at the
    // end.
    const LString saved = GetCurrentDir();
    SetCurrentDir(Path("sub"));
    EXPECT_EQ(GetCurrentDir(), Path("sub"));
    SetCurrentDir(""); // nothing happens
    EXPECT_EQ(GetCurrentDir(), Path("sub"));
    EXPECT_TRUE(FileExists("x"));
    EXPECT_THROW(SetCurrentDir(Path("missing")), EDos);
    // No length limit on the folder's name.
    std::string deep = "sub";
    // Adds 30 levels of 21 characters, slash included: 3 + 630 = 633, which exceeds 600 even
    // before the scratch path is counted.
    for (int i = 0; i < 30; ++i)
        deep += "/" + std::string(20, static_cast<char>('a' + i % 26));
    temp.Write(deep + "/file", "");
    SetCurrentDir(temp.ProgramPath(deep));
    EXPECT_GT(GetCurrentDir().Length(), 600);
    EXPECT_TRUE(FileExists("file"));
    SetCurrentDir(saved);
}

TEST_F(FileHelpersTest, DatesOfPathsAndOpenFiles) {
    temp.Write("f", "x");
    const long double day = 36526.5L; // 2000-01-01 12:00 UTC
    SetFileDate(Path("f"), day);
    EXPECT_NEAR(static_cast<double>(GetFileDate(Path("f"))), 36526.5, 1e-9);
    const long double local = GetFileDate(Path("f"), true);
    // Time zones lie at most 14 hours from UTC, so a bound of 15 hours holds wherever the test
    // runs.
    EXPECT_NEAR(static_cast<double>(std::fabs(local - day)), 0.0, 15.0 / 24 + 1e-9);
    // Writing the local value back as local must cancel the offset, which the UTC reading below
    // confirms.
    SetFileDate(Path("f"), local, true);
    EXPECT_NEAR(static_cast<double>(GetFileDate(Path("f"))), 36526.5, 1e-9);

    platform::File file = OpenFileForReading(Path("f"));
    EXPECT_NEAR(static_cast<double>(GetFileDate(file)), 36526.5, 1e-9);
    // The overload for open files works even on one opened for reading. The fraction .25 is a
    // quarter of a day, 06:00.
    SetFileDate(file, 40000.25L);
    EXPECT_NEAR(static_cast<double>(GetFileDate(Path("f"))), 40000.25, 1e-9);
    EXPECT_THROW(GetFileDate(Path("missing")), EDos);
}

TEST_F(FileHelpersTest, ExistsIsFalseOnlyForNotFound) {
    temp.Write("f", "abc");
    EXPECT_TRUE(FileExists(Path("F")));
    // A folder counts as existing too.
    EXPECT_TRUE(FileExists(temp.ProgramPath()));
    EXPECT_FALSE(FileExists(Path("g")));
    EXPECT_FALSE(FileExists(Path("missing\\g")));
    // "f" is a file, so a path leading through it counts as not found instead of raising an error.
    EXPECT_FALSE(FileExists(Path("f\\g")));
    EXPECT_FALSE(FileExists("Q:\\unmapped\\drive"));
    EXPECT_EQ(GetFileSize(Path("f")), 3);
}

TEST_F(FileHelpersTest, TemporaryFilesAndNames) {
    EXPECT_FALSE(GetTempDir().IsEmpty());
    const LString file = CreateTempFile("ZMU");
    EXPECT_EQ(platform::ExtractName(file).View().substr(0, 3), "ZMU");
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(GetFileSize(file), 0);
    // CreateTempFile really creates the file, so the same prefix must lead to another name the
    // second time.
    const LString other = CreateTempFile("ZMU");
    EXPECT_NE(file, other);
    const LString name = TempFileName("tt", "html");
    EXPECT_EQ(name.View().substr(name.Length() - 5), ".html");
    EXPECT_EQ(platform::ExtractName(name).View().substr(0, 2), "tt");
    EXPECT_FALSE(FileExists(name));
    // TempFileName only proposes a name. Cutting the 5 characters of ".html" shows that no file
    // was left under the bare name either.
    EXPECT_FALSE(FileExists(name.SubString(1, name.Length() - 5)));
    // The extension may be given with its dot, as here, or without it, as in "html" above.
    EXPECT_EQ(TempFileName("tt", ".txt").View().substr(TempFileName("tt", ".txt").Length() - 4),
              ".txt");
    // CreateTempFile knows nothing of the scratch folder, so its files have to be deleted by hand.
    DeleteFileIfExists(file);
    DeleteFileIfExists(other);
    EXPECT_FALSE(FileExists(file));
}

TEST_F(FileHelpersTest, MovesCopiesAndDeletes) {
    temp.Write("a", "A");
    MoveFileTo(Path("a"), Path("b"));
    EXPECT_EQ(temp.Read("b"), "A");
    // "a" has just been moved away. The strict helper raises for that, while MoveFileIfExists
    // below does nothing.
    EXPECT_THROW(MoveFileTo(Path("a"), Path("c")), EDos);
    MoveFileIfExists(Path("a"), Path("c")); // missing source: nothing
    MoveFileIfExists(Path("gone\\a"), Path("c"));
    EXPECT_FALSE(temp.Exists("c"));
    temp.Write("c", "C");
    EXPECT_THROW(MoveFileIfExists(Path("b"), Path("c")), EDos); // an existing target still fails
    CopyFileTo(Path("b"), Path("d"), false);
    // With false as the last argument an existing target is an error, and the next line shows that
    // "d" kept its old content.
    EXPECT_THROW(CopyFileTo(Path("c"), Path("d"), false), EDos);
    EXPECT_EQ(temp.Read("d"), "A");
    CopyFileTo(Path("c"), Path("d"), true);
    EXPECT_EQ(temp.Read("d"), "C");

    ::chmod(temp.Native("d").c_str(), 0444);
    // The file was made read-only just before and must be deleted all the same.
    DeleteFileIfExists(Path("d"));
    EXPECT_FALSE(temp.Exists("d"));
    DeleteFileIfExists(Path("d"));
    DeleteFileIfExists(Path("nofolder\\d"));
    // A folder exists but is not a file to delete, so it raises instead of being passed over as
    // missing.
    EXPECT_THROW(DeleteFileIfExists(temp.ProgramPath()), EDos);
}

TEST_F(FileHelpersTest, FoldersAndTrees) {
    MakeFolder(Path("one"));
    // MakeFolder makes exactly one level: an existing folder or a missing parent is an error.
    // MakePath fills in the missing levels and accepts existing ones, whatever their case.
    EXPECT_THROW(MakeFolder(Path("one")), EDos);
    EXPECT_THROW(MakeFolder(Path("x\\y")), EDos);
    MakePath(Path("one\\two\\three"));
    MakePath(Path("ONE\\two\\three")); // already there
    EXPECT_TRUE(temp.Exists("one/two/three"));
    temp.Write("one/two/file", "f");
    temp.Write("file", "f");
    EXPECT_THROW(MakePath(Path("file\\sub")), EDos);
    // The tree goes together with the file inside it, and the second call below finds nothing and
    // stays quiet.
    DeleteFolderTree(Path("one"));
    EXPECT_FALSE(temp.Exists("one"));
    DeleteFolderTree(Path("one"));

    // Maps T: to the scratch folder. A bare "T:" must be accepted as already there, and the map is
    // emptied afterwards because it is global.
    platform::SetDriveMap({{'T', temp.Native()}});
    MakePath("T:");
    MakePath("T:\\made\\here");
    EXPECT_TRUE(temp.Exists("made/here"));
    platform::SetDriveMap({});
}

// One path and the answer that IsAbsolutePath should give for it.
struct AbsoluteCase {
    const char* path;
    bool absolute;
};

TEST(PathTextTest, AbsoluteTestAndLastComponent) {
    // A path is absolute when something follows its root: "C:\x" is, "C:\" and "\" are not.
    // "C:x\y" has a drive but no root, so it is relative.
    const AbsoluteCase cases[] = {
        {"C:\\site\\a.zmt", true}, {"C:\\x", true},     {"C:\\", false}, {"C:x\\y", false},
        {"site\\a.zmt", false},    {"\\home\\u", true}, {"\\", false},   {"", false},
        {"..\\x", false},
    };
    for (const AbsoluteCase& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(LastPathComponent("C:\\site\\a.zmt"), "a.zmt");
    EXPECT_EQ(LastPathComponent("a.zmt"), "a.zmt");
    // Nothing follows the last backslash, so the component is empty and not "site".
    EXPECT_EQ(LastPathComponent("C:\\site\\"), "");
}

TEST_F(FileHelpersTest, ListingsAreSortedAndMasked) {
    temp.Write("Russian.mes", "");
    temp.Write("English.mes", "");
    temp.Write("koi8-r.chs", "");
    temp.Write("sub.mes/x", "");
    // The mask ignores case, and the folder sub.mes is left out although its name matches. That
    // leaves two names, sorted although they were written in reverse order.
    const std::vector<LString> names = ListFileNames(Path("*.MES"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "English.mes");
    EXPECT_EQ(names[1], "Russian.mes");
    EXPECT_TRUE(ListFileNames(Path("*.xyz")).empty());
    EXPECT_TRUE(ListFileNames(Path("missing\\*.mes")).empty());
    const LString saved = GetCurrentDir();
    SetCurrentDir(temp.ProgramPath());
    // A mask without a folder is looked up in the current folder.
    EXPECT_EQ(ListFileNames("*.chs").size(), 1u);
    SetCurrentDir(saved);
}

TEST_F(FileHelpersTest, OpeningWithTheAssociatedProgramReportsFailures) {
    ProgramFolder program;
    program.LoadMessageFile("52=Cannot open %1 (error %2)\r\n");
    ScopedRecordingUi recording;
    // openSucceeds is not set yet, so the attempt fails with this code, which replaces %2 in
    // message 52.
    recording.ui.openError = 31;
    OpenWithAssociatedProgram("logo.gif", "\\home\\site");
    ASSERT_EQ(recording.ui.boxes.size(), 1u);
    EXPECT_EQ(recording.ui.boxes[0].kind, UiHost::BoxKind::Error);
    EXPECT_EQ(recording.ui.boxes[0].text, "Cannot open logo.gif (error 31)");
    EXPECT_EQ(recording.ui.opened[0], "logo.gif in \\home\\site");
    recording.ui.openSucceeds = true;
    OpenWithAssociatedProgram("mailto:x@example.org", "");
    // Still one box: the successful attempt added none.
    EXPECT_EQ(recording.ui.boxes.size(), 1u);
    recording.ui.chosenFolder = "\\home\\chosen";
    EXPECT_EQ(BrowseForFolder("Title"), "\\home\\chosen");
}

TEST_F(FileHelpersTest, TheHeadlessInterfaceCannotOpenOrBrowse) {
    ProgramFolder program;
    program.LoadMessageFile("52=Cannot open %1 (error %2)\r\n");
    EXPECT_EQ(BrowseForFolder("Title", Path("")), "");
    int error = -1;
    EXPECT_FALSE(UserInterface().OpenWithAssociatedProgram("a.gif", "", error));
    // The start value -1 shows that the headless interface sets the error itself.
    EXPECT_EQ(error, 0);
}

TEST_F(FileHelpersTest, ProcessesStartInAFolderAndReturnTheirExitCode) {
    temp.Write("work/in.txt", "");
    // The second argument is the folder to run in and the third takes the output. out.txt lies
    // beside "work", not in it, so ls lists in.txt alone.
    platform::Process process =
        StartProcess("/bin/sh -c \"ls; exit 4\"", Path("work"), Path("out.txt"));
    int polls = 0;
    // How often the callback runs depends on timing, so the count is not checked.
    EXPECT_EQ(WaitForProcess(process, [&] { ++polls; }), 4);
    EXPECT_EQ(temp.Read("out.txt"), "in.txt\n");

    temp.Write("my tools/tool", "#!/bin/sh\necho \"$1|$2\"\n");
    ::chmod(temp.Native("my tools/tool").c_str(), 0755);
    // The program path is passed apart from its arguments, so the space in "my tools" needs no
    // quotes. The quoted "two words" arrives as one argument, $1, and x as $2.
    platform::Process tool =
        StartProgram(Path("my tools\\tool"), "\"two words\" x", Path("work"), Path("t.txt"));
    EXPECT_EQ(WaitForProcess(tool), 0);
    EXPECT_EQ(temp.Read("t.txt"), "two words|x\n");

    const std::string missing = ErrorOf([&] { StartProcess("zimra-no-such-tool --help"); });
    EXPECT_TRUE(Contains(missing, "(2): zimra-no-such-tool")) << missing;
    // A command line of blanks names no program, which is an error as well.
    EXPECT_THROW(StartProcess("   "), EDos);
    StartProcessDetached("/bin/true");
}

} // namespace
