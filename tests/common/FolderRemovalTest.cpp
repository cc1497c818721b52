/*
 * Checks RemoveFolderTree, which removes nested folders from the deepest up but leaves files and
 * the folders that hold them. Most tests build a tree in a scratch folder, run the removal and
 * look at what is left on disk. The busy cases put BusyFolders in place of the real file
 * operations to make rmdir fail a set number of times. They show that a busy folder is tried once
 * more and then reported as EDos.
 */
#include "common/FolderRemoval.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

void MakeFolders(const ScratchFolder& folder, std::initializer_list<const char*> paths) {
    // Missing parents are created as well, so "tree/a/b/c" alone makes four folders.
    for (const char* path : paths)
        std::filesystem::create_directories(folder.Native(path));
}

TEST(FolderRemovalTest, RemovesFoldersDepthFirst) {
    ScratchFolder folder;
    MakeFolders(folder, {"tree/a/b/c", "tree/a/d", "tree/e"});
    RemoveFolderTree(folder.ProgramPath("tree"));
    EXPECT_FALSE(folder.Exists("tree"));
}

TEST(FolderRemovalTest, KeepsFilesAndTheFoldersHoldingThem) {
    ScratchFolder folder;
    MakeFolders(folder, {"tree/a/b", "tree/a/empty", "tree/other/deep"});
    folder.Write("tree/a/b/file.txt", "data");
    RemoveFolderTree(folder.ProgramPath("tree"));
    // The file keeps "b", and through it "a" and "tree", while their empty neighbours go.
    EXPECT_EQ(folder.Read("tree/a/b/file.txt"), "data");
    EXPECT_FALSE(folder.Exists("tree/a/empty"));
    EXPECT_FALSE(folder.Exists("tree/other"));
}

TEST(FolderRemovalTest, MissingFolderIsNoError) {
    ScratchFolder folder;
    EXPECT_NO_THROW(RemoveFolderTree(folder.ProgramPath("nothing")));
    EXPECT_NO_THROW(RemoveFolderTree(folder.ProgramPath("nothing\\below")));
}

TEST(FolderRemovalTest, CurrentFolderInsideMovesToTheParent) {
    ScratchFolder folder;
    MakeFolders(folder, {"tree/a/b"});
    // The current folder lies two levels below the tree's root, and afterwards it must be the
    // parent of the whole tree, not a folder that is gone.
    ASSERT_TRUE(platform::SetCurrentFolder(folder.ProgramPath("tree\\a\\b")));
    RemoveFolderTree(folder.ProgramPath("tree"));
    EXPECT_FALSE(folder.Exists("tree"));
    EXPECT_EQ(platform::CurrentFolder(), folder.ProgramPath());
}

// Counts rmdir calls and fails the first `failures` of them as busy.
class BusyFolders : public platform::FileOps {
public:
    explicit BusyFolders(int failures) : FFailures(failures) {}
    // Counts before comparing, so with FFailures = 1 the first call fails and the second reaches
    // the real rmdir.
    int Rmdir(const char* path) override {
        ++Calls;
        if (Calls <= FFailures) {
            errno = EBUSY;
            return -1;
        }
        return FileOps::Rmdir(path);
    }
    int Calls = 0;

private:
    int FFailures;
};

TEST(FolderRemovalTest, FolderBusyOnceIsRemovedOnTheRetry) {
    ScratchFolder folder;
    MakeFolders(folder, {"busy"});
    BusyFolders ops(1);
    // `ops` is declared before `scoped`, so it is destroyed after it and outlives its use as the
    // replacement.
    platform::ScopedFileOps scoped(ops);
    RemoveFolderTree(folder.ProgramPath("busy"));
    // One failed call and one successful retry.
    EXPECT_EQ(ops.Calls, 2);
    EXPECT_FALSE(folder.Exists("busy"));
    EXPECT_EQ(platform::CurrentFolder(), folder.ProgramPath());
}

TEST(FolderRemovalTest, FolderThatStaysBusyRaisesAClearErrorAfterOneRetry) {
    ScratchFolder folder;
    MakeFolders(folder, {"held/inner"});
    BusyFolders ops(1000);
    platform::ScopedFileOps scoped(ops);
    try {
        RemoveFolderTree(folder.ProgramPath("held"));
        FAIL() << "no error";
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorBusy);
        // "inner" is the deepest folder and is tried first, so the error names it. Both calls
        // counted below were spent on it, and "held" was not reached.
        EXPECT_NE(e.Message().View().find("inner"), std::string_view::npos) << e.Message().c_str();
    }
    EXPECT_EQ(ops.Calls, 2);
    EXPECT_TRUE(folder.Exists("held/inner"));
}

TEST(FolderRemovalTest, FileInPlaceOfTheFolderIsLeftAlone) {
    ScratchFolder folder;
    folder.Write("plain", "x");
    // Raising and returning quietly are both accepted; what counts is that the file keeps its
    // content.
    try {
        RemoveFolderTree(folder.ProgramPath("plain"));
    } catch (const EDos&) {
        // A listing of a file fails; that is an error the caller may show.
    }
    EXPECT_EQ(folder.Read("plain"), "x");
}

} // namespace
