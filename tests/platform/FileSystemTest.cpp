/*
 * Exercises the main calls of the file layer: finding names, opening and sharing, copying, moving,
 * deleting, listing, masks, day numbers, safe saves and records. Calls get backslash paths from
 * the fixture, and the results are mostly checked through the scratch folder, so the two views
 * confirm each other. LastError is read before another call can change it. The current folder and
 * the drive map outlast a single call, so the tests that set them also set them back. Where a
 * system call has to fail, a test installs its own FileOps for a limited scope.
 */
#include "platform/FileSystem.h"
#include "platform/FileOps.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScratchFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;

class FileSystemTest : public ::testing::Test {
protected:
    ScratchFolder temp;
    LString Path(const char* relative) const { return temp.ProgramPath() + "\\" + relative; }
};

TEST_F(FileSystemTest, NamesResolveCaseInsensitivelyWhenNotFoundAsWritten) {
    temp.Write("Images/logo.gif", "GIF89a");
    temp.Write("Images/LOGO.gif", "other");
    LString text;
    ASSERT_TRUE(ReadWholeFile(Path("images\\LOGO.GIF"), text));
    EXPECT_EQ(text, "other"); // two candidates: the first in sorted order
    ASSERT_TRUE(ReadWholeFile(Path("Images\\logo.gif"), text));
    EXPECT_EQ(text, "GIF89a"); // the exact spelling wins
    // A new file in an existing folder of another case lands in that folder.
    ASSERT_TRUE(WriteFileAtomic(Path("IMAGES\\new.txt"), "n"));
    EXPECT_TRUE(temp.Exists("Images/new.txt"));
}

TEST_F(FileSystemTest, RelativePathsUseTheProgramsCurrentFolder) {
    temp.Write("sub/a.txt", "A");
    // The current folder is shared state, so it is remembered here and restored at the end for the
    // tests that follow.
    const LString saved = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(Path("SUB")));
    LString text;
    EXPECT_TRUE(ReadWholeFile("a.txt", text));
    EXPECT_EQ(text, "A");
    // ".." and "." are resolved against the current folder: up from sub, back into it, and on to
    // the same file.
    EXPECT_TRUE(ReadWholeFile("..\\sub\\.\\a.txt", text));
    EXPECT_FALSE(SetCurrentFolder(Path("sub\\a.txt")));
    EXPECT_FALSE(SetCurrentFolder(Path("missing")));
    // An empty name is accepted, unlike a file or a missing folder.
    EXPECT_TRUE(SetCurrentFolder(""));
    SetCurrentFolder(saved);
}

TEST_F(FileSystemTest, ErrorsCarryWindowsNumbers) {
    File f;
    EXPECT_FALSE(f.Open(Path("missing.txt"), Creation::OpenExisting, AccessRead, ShareNone));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
    EXPECT_FALSE(f.Open(Path("nofolder\\x.txt"), Creation::OpenExisting, AccessRead, ShareNone));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    temp.Write("exists.txt", "x");
    EXPECT_FALSE(f.Open(Path("exists.txt"), Creation::CreateNew, AccessWrite, ShareNone));
    EXPECT_EQ(LastError(), ErrorFileExists);
    // A drive with no folder behind it counts as a missing path, not as a missing file.
    EXPECT_FALSE(f.Open("Q:\\nowhere.txt", Creation::OpenExisting, AccessRead, ShareNone));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    const LString description = ErrorDescription(ErrorFileNotFound);
    EXPECT_NE(description.Pos("(2)"), 0);
}

TEST_F(FileSystemTest, DriveLettersResolveThroughTheDriveMap) {
    temp.Write("d/x.txt", "drive");
    // The map holds the letter in lower case while the path says "D:", so the letter is matched
    // without regard to case, like the names after it.
    SetDriveMap({{'d', temp.Native() + "/d"}});
    LString text;
    EXPECT_TRUE(ReadWholeFile("D:\\X.TXT", text));
    EXPECT_EQ(text, "drive");
    // With the map empty the same file can no longer be reached. This also removes the mapping
    // before later tests run.
    SetDriveMap({});
    EXPECT_FALSE(ReadWholeFile("D:\\x.txt", text));
}

TEST_F(FileSystemTest, SharingFollowsTheWindowsRules) {
    temp.Write("t.^", "x");
    File first;
    // ShareNone keeps out even a second reader that is itself willing to share, and it blocks
    // deletion as well.
    ASSERT_TRUE(first.Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareNone));
    File second;
    EXPECT_FALSE(second.Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareRead));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    EXPECT_FALSE(DeleteFile(Path("t.^")));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    first.Close();

    File reader, other;
    ASSERT_TRUE(
        reader.Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareRead | ShareDelete));
    EXPECT_TRUE(other.Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareRead));
    EXPECT_FALSE(File().Open(Path("t.^"), Creation::OpenExisting, AccessWrite, ShareRead));
    // This handle did not share deletion, so it must be closed first. The reader stays open and
    // does share it, which lets the delete below succeed.
    other.Close();
    EXPECT_TRUE(DeleteFile(Path("t.^")));
}

TEST_F(FileSystemTest, CreationRules) {
    File f;
    // The file does not exist yet, so truncating has nothing to work on and fails. The next mode
    // creates it.
    EXPECT_FALSE(f.Open(Path("n.txt"), Creation::TruncateExisting, AccessWrite, ShareNone));
    ASSERT_TRUE(f.Open(Path("n.txt"), Creation::CreateOrTruncate, AccessWrite, ShareNone));
    ASSERT_TRUE(f.Write("hello", 5));
    ASSERT_TRUE(f.Close());
    ASSERT_TRUE(f.Open(Path("n.txt"), Creation::OpenOrCreate, AccessRead, ShareNone));
    char buffer[8];
    // The buffer has room for 8 bytes but the file holds 5: a read at the end of a file reports
    // what it got. It also shows that OpenOrCreate left the contents alone.
    EXPECT_EQ(f.Read(buffer, sizeof buffer), 5);
    f.Close();
    ASSERT_TRUE(f.Open(Path("n.txt"), Creation::TruncateExisting, AccessWrite, ShareNone));
    f.Close();
    EXPECT_EQ(temp.Read("n.txt"), "");
    EXPECT_FALSE(f.Open(temp.ProgramPath(), Creation::OpenExisting, AccessRead, ShareNone));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
}

TEST_F(FileSystemTest, MoveRefusesAnExistingTargetAndReplaceDoesNot) {
    temp.Write("a", "A");
    temp.Write("b", "B");
    EXPECT_FALSE(MoveFile(Path("a"), Path("b")));
    EXPECT_EQ(LastError(), ErrorFileExists);
    EXPECT_EQ(temp.Read("b"), "B");
    EXPECT_TRUE(ReplaceFile(Path("a"), Path("b")));
    EXPECT_EQ(temp.Read("b"), "A");
    // Replacing uses up the source, which is why the move that follows finds no file "a".
    EXPECT_FALSE(temp.Exists("a"));
    EXPECT_FALSE(MoveFile(Path("a"), Path("c")));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
}

TEST_F(FileSystemTest, CopyKeepsTheTimeAndHonoursOverwrite) {
    temp.Write("src", "data");
    // The 5 nanoseconds check that the copy keeps the full precision, not just whole seconds.
    ASSERT_TRUE(SetWriteTime(Path("src"), FileTime{1000000000, 5}));
    ASSERT_TRUE(CopyFile(Path("src"), Path("dst"), false));
    FileInfo info;
    ASSERT_TRUE(Stat(Path("dst"), info));
    EXPECT_EQ(info.writeTime, (FileTime{1000000000, 5}));
    EXPECT_EQ(info.size, 4);
    // The new length and text make it visible whether the refused copy touched the target and
    // whether the permitted one replaced it.
    temp.Write("src", "new data");
    EXPECT_FALSE(CopyFile(Path("src"), Path("dst"), false));
    EXPECT_EQ(temp.Read("dst"), "data");
    EXPECT_TRUE(CopyFile(Path("src"), Path("dst"), true));
    EXPECT_EQ(temp.Read("dst"), "new data");
}

TEST_F(FileSystemTest, DeleteAndFolders) {
    // The goal of a delete is that the file is gone, so an absent one is a success. DeleteTree
    // follows the same rule at the end of this test.
    EXPECT_TRUE(DeleteFile(Path("absent")));
    temp.Write("ro", "x");
    ::chmod((temp.Native() + "/ro").c_str(), 0444);
    // Read-only mode protects contents from being overwritten but does not stop a deletion.
    EXPECT_TRUE(DeleteFile(Path("ro")));
    EXPECT_FALSE(temp.Exists("ro"));

    EXPECT_TRUE(CreatePath(Path("x\\y\\z")));
    EXPECT_TRUE(IsFolder(Path("X\\Y\\Z")));
    temp.Write("x/y/file", "f");
    EXPECT_TRUE(DeleteTree(Path("x")));
    EXPECT_FALSE(temp.Exists("x"));
    EXPECT_TRUE(DeleteTree(Path("x")));
}

TEST_F(FileSystemTest, ListNamesIsSortedAndMasked) {
    temp.Write("b.CHS", "");
    temp.Write("a.chs", "");
    temp.Write("C.chs", "");
    temp.Write("d.txt", "");
    temp.Write("sub/e.chs", "");
    // Mask and order both ignore case: "b.CHS" matches and stands between "a.chs" and "C.chs",
    // where plain byte order would put the capital C first. Folders are not searched, so e.chs is
    // missing.
    const auto names = ListNames(temp.ProgramPath(), "*.chs");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "a.chs");
    EXPECT_EQ(names[1], "b.CHS");
    EXPECT_EQ(names[2], "C.chs");
    EXPECT_EQ(ListNames(temp.ProgramPath(), "*", {false, true}).size(), 1u);
    EXPECT_TRUE(ListNames(Path("missing"), "*").empty());
}

struct MaskCase {
    const char* mask;
    const char* name;
    bool matches;
};

TEST(MatchMaskTest, DosWildcards) {
    // A "?" takes one character, but may take none at the end of the name, so "A?" matches "A", or
    // next to a "*", so "*?x" matches "x". Between letters it needs one, so "A?C" refuses "AC". A
    // "*" must be able to try again: in "*b" against "bab" the first b is not the last character,
    // so the search has to go on to the second.
    const MaskCase cases[] = {
        {"A?", "A", true},
        {"A?", "AB", true},
        {"A?", "ABC", false},
        {"A?C", "ABC", true},
        {"A?C", "AC", false},
        {"*.HT*", "PAGE.HTML", true},
        {"*.chs", "KOI8-R.CHS", true},
        {"*.chs", "x.chsx", false},
        {"*", "", true},
        {"*?", "", true},
        {"*.*", "README", false},
        {"*.*", "a.b", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*b", "bab", true},
        {"*a", "bab", false},
        {"", "", true},
        {"", "x", false},
        {"\xE0*", "\xC0\xC1", true},
        {"*.ht*", "page.HTML", true},
        {"*?x", "x", true},
        {"??", "", true},
        {"a*?*?b", "ab", true},
        {"a", "", false},
        {"\xE0\xE1?", "\xC0\xC1", true}, // Cyrillic letters fold by the code page
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchMask(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
}

TEST(DayNumberTest, CountsFromTheEndOf1899) {
    // Second 0 of 1970 is day 25569, and 43200 seconds are half a day, which adds 0.5.
    EXPECT_DOUBLE_EQ(static_cast<double>(ToDayNumber(FileTime{0, 0}, false)), 25569.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(ToDayNumber(FileTime{43200, 0}, false)), 25569.5);
    const FileTime t = FromDayNumber(25570.25L, false);
    // 25570.25 lies 1.25 days after day 25569: 86400 seconds for the day and 21600 for the
    // quarter.
    EXPECT_EQ(t.seconds, 86400 + 21600);
    const FileTime now = Now();
    const FileTime back = FromDayNumber(ToDayNumber(now, true), true);
    // Going through a fraction of a day may round, so one second of difference is allowed.
    EXPECT_LE(std::abs(back.seconds - now.seconds), 1);
}

TEST_F(FileSystemTest, SafeSaveLeavesTheOldOrTheNewFileWhateverStepFails) {
    const LString target = Path("page.zmt");
    std::string oldBytes = "old contents\r\n";
    temp.Write("page.zmt", oldBytes);
    temp.Write("page.zmt.bak", "older backup");
    // Each round makes the next operation of the save fail, and the loop ends after the first
    // round in which the save needed fewer operations than the one chosen to fail.
    for (int failAt = 1;; ++failAt) {
        // The round's number is part of the text, so contents left by an earlier round cannot pass
        // for this one's.
        const std::string newBytes = "new contents " + std::to_string(failAt);
        bool saved;
        int operations;
        {
            FailingFileOps ops(failAt);
            ScopedFileOps scope(ops);
            saved = WriteFileAtomic(target, newBytes, Backup::Keep);
            operations = ops.Count();
        }
        const std::string now = temp.Read("page.zmt");
        if (saved) {
            EXPECT_EQ(now, newBytes);
            // The backup must hold the version just replaced, not the older one that was there
            // before.
            EXPECT_EQ(temp.Read("page.zmt.bak"), oldBytes);
        } else if (failAt == operations && now == newBytes) {
            // Only the final sync of the folder failed: the rename stood.
            EXPECT_NE(LastError(), 0);
        } else {
            EXPECT_NE(LastError(), 0);
            EXPECT_EQ(now, oldBytes) << "failing operation " << failAt;
        }
        // No temporary file is left behind, and the next save works.
        EXPECT_EQ(temp.List().size(), 2u)
            << "failing operation " << failAt << ": " << ::testing::PrintToString(temp.List());
        // A clean save with new contents sets the starting point for the next round, also where
        // the failed save had already replaced the file. oldBytes has to follow it, as it is what
        // the next round expects to find.
        ASSERT_TRUE(WriteFileAtomic(target, oldBytes + "!", Backup::Keep));
        oldBytes += "!";
        if (failAt > operations)
            break;
    }
}

TEST_F(FileSystemTest, SafeSaveFallsBackToCopyingTheBackupWhereLinksFail) {
    temp.Write("f", "one");
    // Link fails with EPERM, as on file systems without hard links. The backup must then be made
    // by copying, before the new contents take the name.
    class NoLinks : public FileOps {
        int Link(const char*, const char*) override {
            errno = EPERM;
            return -1;
        }
    } ops;
    ScopedFileOps scope(ops);
    ASSERT_TRUE(WriteFileAtomic(Path("f"), "two", Backup::Keep));
    EXPECT_EQ(temp.Read("f"), "two");
    EXPECT_EQ(temp.Read("f.bak"), "one");
}

TEST_F(FileSystemTest, SafeSaveRefusesReadOnlyFilesAndFolders) {
    temp.Write("ro", "keep");
    ::chmod((temp.Native() + "/ro").c_str(), 0444);
    EXPECT_FALSE(WriteFileAtomic(Path("ro"), "lost"));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_EQ(temp.Read("ro"), "keep");
    // Without the folder there is no place for a temporary file, and the error names the path
    // rather than access.
    EXPECT_FALSE(WriteFileAtomic(Path("missing\\x"), "x"));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
}

TEST_F(FileSystemTest, RecordsRoundTripThroughFiles) {
    const int fd = ::open((temp.Native() + "/rec").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteRecord(fd, LString("key")), 0);
    EXPECT_EQ(WriteRecord(fd, LString("")), 0);
    // The length is stored in two bytes, so 65535 is the largest and 65536 must be refused.
    // Nothing of it may reach the file: the third read below finds the end right after the empty
    // record.
    EXPECT_NE(WriteRecord(fd, LString('x', 65536)), 0);
    ::lseek(fd, 0, SEEK_SET);
    LString s;
    EXPECT_EQ(ReadRecord(fd, s), 0);
    EXPECT_EQ(s, "key");
    EXPECT_EQ(ReadRecord(fd, s), 0);
    EXPECT_EQ(s, "");
    // -1 means a clean end of the file, so a caller can tell it from an empty record, which gives
    // 0.
    EXPECT_EQ(ReadRecord(fd, s), -1);
    ::write(fd, "\x05", 1);
    ::lseek(fd, -1, SEEK_END);
    // One byte is half a length field, which is reported as 2. The read leaves the position at the
    // end, so the next write appends.
    EXPECT_EQ(ReadRecord(fd, s), 2);
    ::write(fd,
            "\x00"
            "ab",
            3);
    ::lseek(fd, -4, SEEK_END);
    // The four bytes now read are 05 00 "ab": the length, low byte first, promises 5 bytes but
    // just 2 follow. The result is 1, and the part that was there is still handed out. The literal
    // above is split because "\x00ab" would be read as one long hex escape.
    EXPECT_EQ(ReadRecord(fd, s), 1);
    EXPECT_EQ(s, "ab");
    ::close(fd);
}

} // namespace
