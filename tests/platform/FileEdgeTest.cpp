// Behaviours of the file-system edge that the program's logic relies on:
// Windows error numbers, case-insensitive names, sharing, moves that must not
// replace, read-only targets, links and folders.
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScratchFolder.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

// The framework builds a new fixture object for each test, so each one starts with a ScratchFolder
// of its own. Calls under test get the backslash spelling from Path. Direct system calls get the
// slash spelling from Native.
class FileEdgeTest : public ::testing::Test {
protected:
    ScratchFolder temp;
    LString Path(const char* relative) const { return temp.ProgramPath() + "\\" + relative; }
    std::string Native(const char* relative) const { return temp.Native(relative); }
    // The mask keeps the permission, set-id and sticky bits and drops the file type. stat follows
    // links, so a link reports the mode of its target, and a name that cannot be read gives 0.
    mode_t Mode(const char* relative) const {
        struct stat st;
        return ::stat(Native(relative).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    // lstat describes the link itself. With stat the answer would be about the target, and a link
    // could not be told from the file it leads to.
    bool IsLink(const char* relative) const {
        struct stat st;
        return ::lstat(Native(relative).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // Permission bits do not stop root.
    static bool PermissionsApply() { return ::geteuid() != 0; }
};

// One path and the error number expected for it; `what` labels the failure message.
struct ErrorCase {
    const char* what;
    const char* path;
    int error;
};

TEST_F(FileEdgeTest, MissingFilesAndFoldersGiveTwoAndThree) {
    temp.Write("folder/file.txt", "x");
    // The number depends on which part is missing. If the folder exists and the last name does
    // not, it is ErrorFileNotFound. If an earlier part is missing or is a plain file, it is
    // ErrorPathNotFound. Thus "folder\none.txt" gives the first, and "folder\file.txt\x" gives the
    // second, because file.txt cannot hold entries.
    const ErrorCase cases[] = {
        {"file missing in an existing folder", "folder\\none.txt", ErrorFileNotFound},
        {"folder missing", "nofolder\\none.txt", ErrorPathNotFound},
        {"two levels missing", "a\\b\\none.txt", ErrorPathNotFound},
        {"a file used as a folder", "folder\\file.txt\\x", ErrorPathNotFound},
    };
    for (const ErrorCase& c : cases) {
        File f;
        EXPECT_FALSE(f.Open(Path(c.path), Creation::OpenExisting, AccessRead, ShareRead)) << c.what;
        EXPECT_EQ(LastError(), c.error) << c.what << " (open)";
        FileInfo info;
        EXPECT_FALSE(Stat(Path(c.path), info));
        EXPECT_EQ(LastError(), c.error) << c.what << " (stat)";
        // Starting from -1 shows that Exists really stores 0: a value left alone would fail the
        // check below.
        int error = -1;
        EXPECT_FALSE(Exists(Path(c.path), &error));
        EXPECT_EQ(error, 0) << c.what << ": not found is no error";
    }
    // The source exists here, so the error is about the target's folder. In the next move the
    // folder is fine and the source is missing, which gives the other number.
    EXPECT_FALSE(MoveFile(Path("folder\\file.txt"), Path("nofolder\\x.txt")));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    EXPECT_FALSE(MoveFile(Path("folder\\none.txt"), Path("folder\\x.txt")));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
    EXPECT_FALSE(WriteFileAtomic(Path("nofolder\\x.txt"), "x"));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    // An empty list alone could also mean an empty folder; LastError is what tells the two apart.
    EXPECT_TRUE(ListNames(Path("nofolder"), "*").empty());
    EXPECT_EQ(LastError(), ErrorPathNotFound);
}

TEST_F(FileEdgeTest, NewFilesLandInExistingFoldersOfAnotherCase) {
    temp.Write("Site/Pages/old.zmt", "");
    File f;
    // "SITE\pages" must resolve to the stored "Site/Pages" before the file is created; just the
    // last name is taken as written. Otherwise the open would fail, or a second folder differing
    // in case would appear.
    ASSERT_TRUE(f.Open(Path("SITE\\pages\\new.zmt"), Creation::CreateNew, AccessWrite, ShareNone));
    f.Close();
    EXPECT_TRUE(temp.Exists("Site/Pages/new.zmt"));
    // The first two parts exist under another case and are reused, so img and small are the new
    // folders.
    ASSERT_TRUE(CreatePath(Path("site\\PAGES\\img\\small")));
    EXPECT_TRUE(temp.Exists("Site/Pages/img/small"));
    // A single top-level entry proves that no "SITE" or "site" was created next to "Site".
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"Site"}));
    ASSERT_TRUE(CopyFile(Path("site\\pages\\new.zmt"), Path("SITE\\Pages\\IMG\\copy.zmt"), false));
    EXPECT_TRUE(temp.Exists("Site/Pages/img/copy.zmt"));
    ASSERT_TRUE(MoveFile(Path("site\\pages\\img\\copy.zmt"), Path("site\\pages\\moved.zmt")));
    EXPECT_TRUE(temp.Exists("Site/Pages/moved.zmt"));
}

TEST_F(FileEdgeTest, FindEntryNameGivesTheStoredSpelling) {
    // Two names that differ just in case stand side by side, so this test needs a case-sensitive
    // file system below it.
    temp.Write("Program Files/Readme.TXT", "");
    temp.Write("Program Files/readme.txt", "");
    temp.Write("Program Files/Other", "");
    LString found;
    ASSERT_TRUE(FindEntryName(temp.ProgramPath(), "program files", found));
    EXPECT_EQ(found, "Program Files");
    ASSERT_TRUE(FindEntryName(Path("PROGRAM FILES"), "readme.txt", found));
    EXPECT_EQ(found, "readme.txt"); // the exact spelling wins
    // "README.txt" equals neither stored name exactly, but both match when case is ignored, so
    // sorting has to decide.
    ASSERT_TRUE(FindEntryName(Path("Program Files"), "README.txt", found));
    EXPECT_EQ(found, "Readme.TXT"); // else the first in the program's order
    // The parent entry is handed back as it is, so paths with ".." can be resolved part by part
    // through the same call.
    ASSERT_TRUE(FindEntryName(Path("Program Files"), "..", found));
    EXPECT_EQ(found, "..");
    EXPECT_FALSE(FindEntryName(Path("Program Files"), "none", found));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
    // An empty name matches no entry and counts as a missing file, not as the folder itself.
    EXPECT_FALSE(FindEntryName(Path("Program Files"), "", found));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
    EXPECT_FALSE(FindEntryName(Path("missing"), "x", found));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    // A file in the folder's place gives the same number as a missing folder, as it does for
    // opens.
    EXPECT_FALSE(FindEntryName(Path("Program Files\\Other"), "x", found));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
}

TEST_F(FileEdgeTest, ReadingAWholeFileSharesWithOpenWriters) {
    temp.Write("doc.html", "text");
    File editor;
    // The editor holds write access, so the read below can succeed only if ReadWholeFile itself
    // agrees to share writing.
    ASSERT_TRUE(editor.Open(Path("doc.html"), Creation::OpenExisting, AccessRead | AccessWrite,
                            ShareRead | ShareWrite));
    LString text;
    EXPECT_TRUE(ReadWholeFile(Path("doc.html"), text));
    EXPECT_EQ(text, "text");
    editor.Close();

    File exclusive;
    // This handle shares nothing. Reading, copying, moving and saving over the file each have to
    // respect it, and the last check shows that the refused save left the bytes alone.
    ASSERT_TRUE(exclusive.Open(Path("doc.html"), Creation::OpenExisting, AccessRead, ShareNone));
    EXPECT_FALSE(ReadWholeFile(Path("doc.html"), text));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    EXPECT_FALSE(CopyFile(Path("doc.html"), Path("copy.html"), false));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    EXPECT_FALSE(MoveFile(Path("doc.html"), Path("moved.html")));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    EXPECT_FALSE(WriteFileAtomic(Path("doc.html"), "lost"));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    EXPECT_EQ(temp.Read("doc.html"), "text");
}

// The check works both ways: the access a new open asks for must be shared by the handles already
// there, and the access those handles hold must be shared by the new one.
TEST_F(FileEdgeTest, SharingRefusesWritersThatOthersDoNotAllow) {
    temp.Write("t.^", "x");
    File reader;
    ASSERT_TRUE(reader.Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareRead));
    // The temporary File ends with the statement. If its handle stayed open, the last open of this
    // test, which shares nothing, would be refused.
    EXPECT_TRUE(File().Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareRead));
    // A writer is refused: the reader does not share writing.
    EXPECT_FALSE(
        File().Open(Path("t.^"), Creation::OpenExisting, AccessWrite, ShareRead | ShareWrite));
    EXPECT_EQ(LastError(), ErrorSharingViolation);
    // A reader that refuses to share reading with the first one is refused.
    EXPECT_FALSE(File().Open(Path("t.^"), Creation::OpenExisting, AccessRead, ShareWrite));
    // Truncating creation is refused before it empties the file.
    EXPECT_FALSE(File().Open(Path("t.^"), Creation::CreateOrTruncate, AccessWrite, ShareRead));
    // Opening with O_TRUNC would empty the file before any sharing check could refuse, so the
    // surviving "x" proves the order of the two steps.
    EXPECT_EQ(temp.Read("t.^"), "x");
    reader.Close();
    EXPECT_TRUE(File().Open(Path("t.^"), Creation::OpenExisting, AccessWrite, ShareNone));
}

TEST_F(FileEdgeTest, MovesNeverReplaceAndReplaceDoes) {
    temp.Write("a", "A");
    temp.Write("b", "B");
    temp.Write("dir/x", "X");
    // "B" resolves to the existing "b", so the move is refused. A plain rename on a case-sensitive
    // file system would have made a second file instead.
    EXPECT_FALSE(MoveFile(Path("a"), Path("B")));
    EXPECT_EQ(LastError(), ErrorFileExists);
    EXPECT_EQ(temp.Read("a"), "A");
    EXPECT_EQ(temp.Read("b"), "B");
    // A folder under the target name also counts as taken; the source is not moved into it.
    EXPECT_FALSE(MoveFile(Path("a"), Path("dir")));
    EXPECT_EQ(LastError(), ErrorFileExists);
    // A folder moves as a whole, with its contents, when the new name is free.
    EXPECT_TRUE(MoveFile(Path("dir"), Path("dir2")));
    EXPECT_EQ(temp.Read("dir2/x"), "X");
    EXPECT_TRUE(ReplaceFile(Path("a"), Path("b")));
    EXPECT_EQ(temp.Read("b"), "A");
}

// Moves fail with EXDEV, as between two file systems.
class CrossDeviceOps : public FileOps {
public:
    // Both forms of rename are overridden, so neither a replacing nor a non-replacing step gets
    // through while this object is installed.
    int Rename(const char* a, const char* b) override {
        errno = EXDEV;
        return -1;
    }
    int RenameNoReplace(const char* a, const char* b) override {
        errno = EXDEV;
        return -1;
    }
};

TEST_F(FileEdgeTest, FilesMoveAcrossFileSystemsByCopyAndDelete) {
    temp.Write("src", "payload");
    ASSERT_TRUE(SetWriteTime(Path("src"), FileTime{1200000000, 0}));
    temp.Write("taken", "old");
    temp.Write("folder/x", "");
    // The operations object is declared before the scope and so outlives it. The reverse order
    // would destroy the object while the scope built on it still existed.
    CrossDeviceOps ops;
    ScopedFileOps scope(ops);
    // The copy itself is renamed into place, which this seam also refuses.
    EXPECT_FALSE(MoveFile(Path("src"), Path("dst")));
    // A move that cannot finish must keep its source, and the listing shows that no half-made copy
    // or temporary file stays behind.
    EXPECT_TRUE(temp.Exists("src"));
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"folder", "src", "taken"}));
    // For a folder the EXDEV failure comes out as ErrorNotSameDevice, and the folder stays where
    // it was.
    EXPECT_FALSE(MoveFile(Path("folder"), Path("folder2")));
    EXPECT_EQ(LastError(), ErrorNotSameDevice);
}

TEST_F(FileEdgeTest, FilesMoveToAnotherRealFileSystem) {
    struct stat a, b;
    // The test needs a second file system, which shows as a different st_dev. With equal numbers a
    // plain rename would succeed and the copying path would not run. The conditions are evaluated
    // from left to right, so `a` and `b` are read only after their stat calls succeeded.
    if (::stat("/dev/shm", &b) != 0 || !S_ISDIR(b.st_mode) || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(temp.Native().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second writable file system";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array, not
    // a pointer to a literal.
    char pattern[] = "/dev/shm/zimra-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string other = pattern;
    temp.Write("src", "payload");
    ASSERT_TRUE(SetWriteTime(Path("src"), FileTime{1200000000, 0}));
    // The second folder lies outside temp, so its path is converted from the native form, and the
    // test deletes the folder itself at the end.
    const LString target = FromNativePath(other + "/dst");
    EXPECT_TRUE(MoveFile(Path("src"), target));
    EXPECT_FALSE(temp.Exists("src"));
    FileInfo info;
    EXPECT_TRUE(Stat(target, info));
    // "payload" has 7 bytes. The write time set on the source must survive too, although the data
    // went into a newly created file.
    EXPECT_EQ(info.size, 7);
    EXPECT_EQ(info.writeTime.seconds, 1200000000);
    temp.Write("again", "x");
    // The rule that a move does not replace holds between file systems as well, and the refused
    // source stays in place.
    EXPECT_FALSE(MoveFile(Path("again"), target));
    EXPECT_EQ(LastError(), ErrorFileExists);
    EXPECT_TRUE(temp.Exists("again"));
    EXPECT_TRUE(DeleteTree(FromNativePath(other)));
}

// A POSIX rename asks for write permission on the folder, not on the file it replaces. The system
// alone would therefore let a save or a replace through, so the refusal has to come from a check
// of the target's mode. That is why this test also holds for root.
TEST_F(FileEdgeTest, ReadOnlyTargetsRefuseToBeOverwritten) {
    temp.Write("ro", "keep");
    temp.Write("src", "new");
    ::chmod(Native("ro").c_str(), 0444);
    EXPECT_FALSE(WriteFileAtomic(Path("ro"), "lost", Backup::Keep));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_FALSE(CopyFile(Path("src"), Path("ro"), true));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_FALSE(ReplaceFile(Path("src"), Path("ro")));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_EQ(temp.Read("ro"), "keep");
    // A refused save must not leave a backup either, though Backup::Keep was asked for.
    EXPECT_FALSE(temp.Exists("ro.bak"));
    // Clearing the attributes makes it writable again.
    EXPECT_TRUE(ClearReadOnly(Path("ro")));
    EXPECT_TRUE(WriteFileAtomic(Path("ro"), "saved"));
    EXPECT_EQ(temp.Read("ro"), "saved");
}

// Here the file itself may be written, but its folder takes no new entries, so the temporary file
// and the backup cannot be created beside it. The save has to fail instead of writing into the old
// file in place.
TEST_F(FileEdgeTest, ReadOnlyFoldersFailCleanly) {
    if (!PermissionsApply())
        GTEST_SKIP() << "running as root";
    temp.Write("locked/page.zmt", "old");
    ::chmod(Native("locked").c_str(), 0555);
    EXPECT_FALSE(WriteFileAtomic(Path("locked\\page.zmt"), "new", Backup::Keep));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_EQ(temp.Read("locked/page.zmt"), "old");
    // The listing would show a leftover temporary or backup. Write permission is given back
    // afterwards so that the folder's contents can be deleted again.
    EXPECT_EQ(temp.List("locked"), (std::vector<std::string>{"page.zmt"}));
    ::chmod(Native("locked").c_str(), 0755);
}

TEST_F(FileEdgeTest, AFullDiskReports112AndKeepsTheOldFile) {
    // Just Write is overridden, so files can still be created and the failure comes after the
    // temporary file exists. The override may be private, since it is called through the base
    // class.
    class FullDisk : public FileOps {
        ssize_t Write(int, const void*, size_t) override {
            errno = ENOSPC;
            return -1;
        }
    } ops;
    temp.Write("page.zmt", "old");
    {
        ScopedFileOps scope(ops);
        EXPECT_FALSE(WriteFileAtomic(Path("page.zmt"), "new", Backup::Keep));
    }
    // The error is read after the scope has ended, so uninstalling the operations must not reset
    // it.
    EXPECT_EQ(LastError(), ErrorDiskFull);
    // Pos gives 0 when the text does not occur, so this asks for the number to appear in the
    // message.
    EXPECT_NE(ErrorDescription(ErrorDiskFull).Pos("(112)"), 0);
    EXPECT_EQ(temp.Read("page.zmt"), "old");
    // Neither a temporary file nor a backup may remain: with the old file still in place, the
    // folder looks as it did before.
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"page.zmt"}));
}

TEST_F(FileEdgeTest, SafeSaveKeepsThePermissionBits) {
    temp.Write("page.zmt", "old");
    ::chmod(Native("page.zmt").c_str(), 0640);
    // With this umask a newly created file loses its group bits: 0640 would become 0600. The check
    // therefore passes only if the save sets the mode explicitly. The umask belongs to the whole
    // process, so the old value is kept and put back for later tests.
    const mode_t saved = ::umask(077);
    ASSERT_TRUE(WriteFileAtomic(Path("page.zmt"), "new", Backup::Keep));
    ::umask(saved);
    EXPECT_EQ(Mode("page.zmt"), 0640u);
    EXPECT_EQ(Mode("page.zmt.bak"), 0640u);
}

TEST_F(FileEdgeTest, SafeSaveWorksForTheLongestNames) {
    // Common file systems allow 255 bytes in a name. A temporary name built as dot, name, dot,
    // eight characters and ".tmp" would need 1 + 250 + 1 + 8 + 4 = 264, so the save has to shorten
    // it for a name this long.
    const std::string name(250, 'n');
    temp.Write(name, "old");
    ASSERT_TRUE(WriteFileAtomic(temp.ProgramPath() + "\\" + LString(name), "new"));
    EXPECT_EQ(temp.Read(name), "new");
    EXPECT_EQ(temp.List().size(), 1u);
}

// Renaming a new file over the link's name would replace the link by a plain file and leave the
// real page old. The save must therefore find the target first and do the replacement there.
TEST_F(FileEdgeTest, SavingThroughALinkUpdatesItsTargetAndKeepsTheLink) {
    temp.Write("real/page.zmt", "old");
    ASSERT_EQ(::mkdir(Native("site").c_str(), 0755), 0);
    // A relative link target is resolved from the folder holding the link, so "../real" starts at
    // site.
    ASSERT_EQ(::symlink("../real/page.zmt", Native("site/page.zmt").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(Path("site\\page.zmt"), "new", Backup::Keep));
    EXPECT_TRUE(IsLink("site/page.zmt"));
    EXPECT_EQ(temp.Read("real/page.zmt"), "new");
    // The backup is beside the name that was saved.
    EXPECT_EQ(temp.Read("site/page.zmt.bak"), "old");
    EXPECT_FALSE(temp.Exists("real/page.zmt.bak"));

    // Source and target are the same file here, reached directly and through the link. The copy
    // must succeed without turning the link into a file.
    ASSERT_TRUE(CopyFile(Path("real\\page.zmt"), Path("site\\page.zmt"), true));
    EXPECT_TRUE(IsLink("site/page.zmt"));
}

// One link leads to a folder and one to a file. A recursive delete that followed the folder link
// would empty "outside", so links have to be removed as entries of their own.
TEST_F(FileEdgeTest, DeletingALinkOrATreeNeverTouchesWhatLinksPointTo) {
    temp.Write("outside/keep.txt", "keep");
    temp.Write("tree/sub/file", "x");
    ASSERT_EQ(::symlink(Native("outside").c_str(), Native("tree/sub/link").c_str()), 0);
    ASSERT_EQ(::symlink(Native("outside/keep.txt").c_str(), Native("tree/file-link").c_str()), 0);
    EXPECT_TRUE(DeleteFile(Path("tree\\file-link")));
    EXPECT_FALSE(temp.Exists("tree/file-link"));
    EXPECT_TRUE(DeleteTree(Path("tree")));
    EXPECT_FALSE(temp.Exists("tree"));
    EXPECT_EQ(temp.Read("outside/keep.txt"), "keep");
}

TEST_F(FileEdgeTest, FoldersAreNotFiles) {
    temp.Write("dir/x", "");
    File f;
    EXPECT_FALSE(f.Open(Path("dir"), Creation::OpenExisting, AccessRead, ShareRead));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    // Permission to create does not change the answer: the name is taken by a folder, so the open
    // is refused just as for reading.
    EXPECT_FALSE(f.Open(Path("dir"), Creation::OpenOrCreate, AccessWrite, ShareRead));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_FALSE(DeleteFile(Path("dir")));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_FALSE(WriteFileAtomic(Path("dir"), "x"));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_FALSE(CopyFile(Path("dir"), Path("copy"), false));
    // CreateFolder demands a new name, while CreatePath only asks that the folder exists in the
    // end, so the same path fails in one and succeeds in the other.
    EXPECT_FALSE(CreateFolder(Path("dir")));
    EXPECT_EQ(LastError(), ErrorFileExists);
    EXPECT_TRUE(CreatePath(Path("dir")));
    // "x" is a file, so no folder can be made below it.
    EXPECT_FALSE(CreatePath(Path("dir\\x\\y")));
    EXPECT_TRUE(IsFolder(Path("DIR")));
    EXPECT_FALSE(IsFolder(Path("dir\\x")));
}

// Removing an entry needs write permission on its folder, so the mode 0555 on "ro" is what would
// stop an ordinary user. DeleteTree has to lift it before deleting the contents.
TEST_F(FileEdgeTest, DeleteTreeClearsReadOnlyFilesAndFolders) {
    temp.Write("tree/ro/file", "x");
    ::chmod(Native("tree/ro/file").c_str(), 0444);
    ::chmod(Native("tree/ro").c_str(), 0555);
    EXPECT_TRUE(DeleteTree(Path("TREE")));
    EXPECT_FALSE(temp.Exists("tree"));
}

TEST_F(FileEdgeTest, ListingsMatchNamesWithoutExtensionsLikeDos) {
    temp.Write("README", "");
    temp.Write("a.txt", "");
    temp.Write("b.TXT", "");
    temp.Write("sub/x", "");
    // The three files match and the folder "sub" is left out. README counts although it has no
    // dot, so a listing treats "*.*" as everything, unlike MatchMask, which refuses that pair.
    EXPECT_EQ(ListNames(temp.ProgramPath(), "*.*").size(), 3u);
    // A mask ending in a dot picks names without an extension, so README is the sole match.
    const auto bare = ListNames(temp.ProgramPath(), "*.");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0], "README");
    EXPECT_EQ(ListNames(temp.ProgramPath(), "*.txt").size(), 2u);
    // With the first flag off and the second on, folders are listed instead of files, which leaves
    // "sub".
    EXPECT_EQ(ListNames(temp.ProgramPath(), "*.*", {false, true}).size(), 1u);
    EXPECT_EQ(LastError(), 0);
}

TEST(FileTimeRangeTest, DayNumbersOutsideTheCalendarAreClamped) {
    // Multiplied into seconds, 1e30 days would not fit a 64-bit integer, and such a conversion is
    // undefined in C++. The limit must be applied first; 253402300799 is the last second of the
    // year 9999 in UTC.
    const FileTime far = FromDayNumber(1e30L, false);
    EXPECT_EQ(far.seconds, 253402300799);
    const FileTime early = FromDayNumber(-1e30L, true);
    // The lower limit is the start of year 1. The other flag is used here, so the check leaves a
    // day of room instead of asking for one exact second.
    EXPECT_LT(early.seconds, -62135596800 + 86400);
    // NaN compares false with both limits, so clamping alone would let it through; it needs its
    // own case, which gives 0.
    const FileTime none = FromDayNumber(std::nanl(""), false);
    EXPECT_EQ(none.seconds, 0);
}

TEST_F(FileEdgeTest, ACopyLeavesTheOldOrTheNewTargetWhateverStepFails) {
    // A long source makes a partly written target easy to recognise: it would equal neither the
    // whole source nor "old target".
    const std::string source(100000, 's');
    temp.Write("src", source);
    temp.Write("dst", "old target");
    // Each round makes the next file operation fail. If a copy needs six operations, rounds 1 to 6
    // each break one and round 7 runs undisturbed, which ends the loop.
    for (int failAt = 1;; ++failAt) {
        bool copied;
        int operations;
        {
            FailingFileOps ops(failAt);
            ScopedFileOps scope(ops);
            copied = CopyFile(Path("src"), Path("dst"), true);
            operations = ops.Count();
        }
        const std::string now = temp.Read("dst");
        // A failure after the new file took its name can report false while the target is already
        // complete. That is accepted; a mixture of old and new is not.
        if (copied || now == source)
            EXPECT_EQ(now, source) << "failing operation " << failAt;
        else
            EXPECT_EQ(now, "old target") << "failing operation " << failAt;
        // Whichever step failed, its temporary file must be gone again.
        EXPECT_EQ(temp.List(), (std::vector<std::string>{"dst", "src"}))
            << "failing operation " << failAt;
        // A round may have replaced the target, so the old contents are put back before the next
        // one.
        temp.Write("dst", "old target");
        if (failAt > operations)
            break;
    }
}

TEST_F(FileEdgeTest, AMoveAcrossFileSystemsLosesNothingWhateverStepFails) {
    // Combines the two seams: the direct move is refused as if between file systems, and the
    // operations of the copy that follows fail one after the other.
    class CrossDeviceCounting : public FailingFileOps {
    public:
        using FailingFileOps::FailingFileOps;
        // The refused first call is not passed on, so the base class does not count it. Later
        // calls, such as the copy being renamed into place, are counted and can be the one that
        // fails.
        int RenameNoReplace(const char* a, const char* b) override {
            // The first rename is the move itself: another file system.
            if (!FMoved) {
                FMoved = true;
                errno = EXDEV;
                return -1;
            }
            return FailingFileOps::RenameNoReplace(a, b);
        }

    private:
        bool FMoved = false;
    };
    for (int failAt = 1;; ++failAt) {
        // Written anew in each round, because a successful move removes it.
        temp.Write("src", "payload");
        bool moved;
        int operations;
        {
            CrossDeviceCounting ops(failAt);
            ScopedFileOps scope(ops);
            moved = MoveFile(Path("src"), Path("dst"));
            operations = ops.Count();
        }
        // Either the source is still there, or the target holds the bytes.
        if (moved) {
            EXPECT_FALSE(temp.Exists("src")) << "failing operation " << failAt;
            EXPECT_EQ(temp.Read("dst"), "payload");
        } else if (!temp.Exists("src")) {
            // The move reported failure but the source is gone, which is acceptable only if the
            // target already holds the complete bytes.
            EXPECT_EQ(temp.Read("dst"), "payload") << "failing operation " << failAt;
        } else {
            EXPECT_EQ(temp.Read("src"), "payload") << "failing operation " << failAt;
        }
        // Source and target may both exist, for instance when just the deletion of the source
        // failed. Other names would be leftover temporaries.
        for (const std::string& name : temp.List())
            EXPECT_TRUE(name == "src" || name == "dst") << name << " at " << failAt;
        // Deleting an absent file succeeds, so both calls fit whichever files the round left
        // behind. The target must go, since the next move would refuse to replace it.
        DeleteFile(Path("dst"));
        DeleteFile(Path("src"));
        if (failAt > operations)
            break;
    }
}

TEST_F(FileEdgeTest, APathHoldingByteZeroIsRefusedByEveryCall) {
    // The system would stop at byte 0 and take "page.zmt".
    temp.Write("page.zmt", "source");
    temp.Write("folder/x", "");
    // The length is passed explicitly, since a string built from the bare literal would end at the
    // zero byte and lose the part this test is about.
    const LString path = Path("page.zmt") + LString(std::string("\0x", 2));
    // The empty native path is the sign of refusal, and the error is set at the same time.
    EXPECT_EQ(NativePath(path), "");
    EXPECT_EQ(LastError(), ErrorInvalidName);
    File file;
    EXPECT_FALSE(file.OpenForReading(path));
    EXPECT_EQ(LastError(), ErrorInvalidName);
    LString text;
    EXPECT_FALSE(ReadWholeFile(path, text));
    FileInfo info;
    EXPECT_FALSE(Stat(path, info));
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    EXPECT_FALSE(DeleteFile(path));
    EXPECT_FALSE(CopyFile(path, Path("copy.zmt"), true));
    // Here the zero byte comes last. A C string would read it as plain "folder", which exists, so
    // the call would wrongly succeed.
    EXPECT_FALSE(SetCurrentFolder(Path("folder") + LString(std::string("\0", 1))));
    LString found;
    EXPECT_FALSE(FindEntryName(Path("folder"), LString(std::string("x\0y", 3)), found));
    EXPECT_EQ(LastError(), ErrorInvalidName);
    // If the path had been cut at the zero byte, the save would have changed this file and the
    // delete would have removed it.
    EXPECT_EQ(temp.Read("page.zmt"), "source");
    EXPECT_FALSE(temp.Exists("copy.zmt"));
    EXPECT_NE(ErrorDescription(ErrorInvalidName).ToStdString().find("NUL"), std::string::npos);
}

TEST_F(FileEdgeTest, PipesAndDevicesAreNotReadAsFiles) {
    ASSERT_EQ(::mkfifo(Native("pipe").c_str(), 0600), 0);
    // Nobody writes to the pipe: a blocking open would never return, so the
    // alarm ends the test instead.
    ::alarm(20);
    // Each of these could mislead a reader in its own way: the pipe blocks, \dev\zero has no end,
    // and \dev\null looks like an empty file. The type has to be checked before reading.
    for (const LString& path : {Path("pipe"), LString("\\dev\\zero"), LString("\\dev\\null")}) {
        File file;
        EXPECT_FALSE(file.OpenForReading(path)) << path.ToStdString();
        EXPECT_EQ(LastError(), ErrorBadFileType) << path.ToStdString();
        LString text;
        EXPECT_FALSE(ReadWholeFile(path, text));
        EXPECT_EQ(ErrorDescription(LastError()), "Not a regular file (222)");
    }
    // Writing to a device stays possible; a pipe without reader fails at once.
    File device;
    EXPECT_TRUE(
        device.Open(LString("\\dev\\null"), Creation::OpenExisting, AccessWrite, ShareRead));
    File pipe;
    // Opening a pipe for writing without a reader waits in blocking mode and fails with ENXIO in
    // non-blocking mode; the caller sees the file type error.
    EXPECT_FALSE(pipe.Open(Path("pipe"), Creation::OpenExisting, AccessWrite, ShareRead));
    EXPECT_EQ(LastError(), ErrorBadFileType);
    // A regular file reads with the blocking mode back.
    temp.Write("plain.txt", "bytes");
    File plain;
    ASSERT_TRUE(plain.OpenForReading(Path("plain.txt")));
    // The open must not block on a pipe, but ordinary reads expect a blocking descriptor, so the
    // flag has to be cleared afterwards. The alarm is cancelled next, as its signal would
    // otherwise end the process during a later test.
    EXPECT_EQ(::fcntl(plain.Fd(), F_GETFL) & O_NONBLOCK, 0);
    ::alarm(0);
}

TEST_F(FileEdgeTest, LinksLeadingOutsideAFolderAreFound) {
    temp.Write("site/real/a.gif", "");
    temp.Write("outside/b.gif", "");
    ASSERT_EQ(::symlink("../outside/b.gif", Native("site/file.html").c_str()), 0);
    ASSERT_EQ(::symlink("../outside", Native("site/img").c_str()), 0);
    ASSERT_EQ(::symlink("real", Native("site/inner").c_str()), 0);
    // From site/real two steps up lead out of site, so this link leaves the folder although the
    // link "inner" that reaches it does not.
    ASSERT_EQ(::symlink("../../outside", Native("site/real/up").c_str()), 0);
    ASSERT_EQ(::symlink("missing", Native("site/dangling").c_str()), 0);
    struct Case {
        const char* path;
        const char* link; // null: none leads outside
    };
    const Case cases[] = {
        {"site\\file.html", "site/file.html"},
        {"site\\img\\b.gif", "site/img"},
        {"site\\img\\new\\c.gif", "site/img"},
        {"site\\inner\\a.gif", nullptr},
        {"site\\inner\\up\\b.gif", "site/inner/up"},
        {"site\\dangling", "site/dangling"},
        {"site\\none\\x.gif", nullptr},
        {"site\\real\\a.gif", nullptr},
    };
    for (const Case& c : cases) {
        LString link, target;
        const bool found = FindLinkOutside(Path("site"), Path(c.path), link, target);
        EXPECT_EQ(found, c.link != nullptr) << c.path;
        if (found && c.link)
            EXPECT_EQ(link.ToStdString(), Native(c.link)) << c.path;
    }
    LString link, target;
    ASSERT_TRUE(FindLinkOutside(Path("site"), Path("site\\img\\b.gif"), link, target));
    // The target comes back fully resolved, so it is compared with the canonical path; the scratch
    // folder may itself be reached through links.
    EXPECT_EQ(target.ToStdString(), std::filesystem::canonical(Native("outside")).string());
    // The folder itself may be reached through a link.
    ASSERT_EQ(::symlink("site", Native("alias").c_str()), 0);
    // Inside is measured from where the alias leads. Comparing the unresolved names would make
    // each file below it look as if it were outside.
    EXPECT_FALSE(FindLinkOutside(Path("alias"), Path("alias\\inner\\a.gif"), link, target));
    EXPECT_TRUE(FindLinkOutside(Path("alias"), Path("alias\\img\\b.gif"), link, target));
}

TEST_F(FileEdgeTest, StaleTemporariesOfSavesAreRemovedAndNothingElse) {
    // A save that dies before its rename leaves a temporary file beside the name.
    const std::vector<std::string> stale = {".index.html.abcdefgh.tmp", ".a.0123abcd.tmp",
                                            ".x.bak.zz99zz99.tmp"};
    // Each of these misses one part of the pattern: seven characters, capitals, no leading dot,
    // text after ".tmp", no name between the dots, a hyphen for the dot, or no pattern at all.
    const std::vector<std::string> kept = {".index.html.abcdefg.tmp",
                                           ".index.html.ABCDEFGH.tmp",
                                           "index.html.abcdefgh.tmp",
                                           ".index.html.abcdefgh.tmp2",
                                           "..abcdefgh.tmp",
                                           ".index.html-abcdefgh.tmp",
                                           "index.html"};
    for (const std::string& name : stale)
        temp.Write("out/" + name, "part");
    for (const std::string& name : kept)
        temp.Write("out/" + name, "user");
    // Both groups get the same old date, so the kept files can be spared only because of their
    // names.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : stale)
        std::filesystem::last_write_time(Native(("out/" + name).c_str()), old);
    for (const std::string& name : kept)
        std::filesystem::last_write_time(Native(("out/" + name).c_str()), old);
    // The name fits the pattern, but this is a folder, and just files may be removed.
    ASSERT_EQ(::mkdir(Native("out/.folder.abcdefgh.tmp").c_str(), 0700), 0);
    const FileTime start = Now();
    // Made after the start, even by the file system's coarser clock, though
    // dated earlier: the pending save of another run.
    ::usleep(50 * 1000);
    temp.Write("out/.young.abcdefgh.tmp", "pending");
    // Setting the modification time back does not set back the change time, which the system keeps
    // itself. The file can therefore still be recognised as newer than the start, where the
    // modification time would get it deleted.
    std::filesystem::last_write_time(Native("out/.young.abcdefgh.tmp"), old);

    EXPECT_TRUE(RemoveStaleTemporaries(Path("out"), start));
    for (const std::string& name : stale)
        EXPECT_FALSE(temp.Exists("out/" + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(temp.Exists("out/" + name)) << name;
    EXPECT_TRUE(temp.Exists("out/.young.abcdefgh.tmp"));
    EXPECT_TRUE(temp.Exists("out/.folder.abcdefgh.tmp"));
    // A folder that does not exist holds nothing to remove, so this is a success.
    EXPECT_TRUE(RemoveStaleTemporaries(Path("missing"), start));
}

} // namespace
