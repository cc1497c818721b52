/*
 * Checks that a lock taken on a path keeps out others, covers the folder while the file does not
 * exist, and ends up on the file that currently bears the name. The tests look at the lock from
 * outside: OtherOpen opens a descriptor of its own, and a refused TryLock shows that the lock is
 * held. This works within one process because flock belongs to the open file, not to the process.
 * InodeOf tells which file a name means at that moment.
 */
#include "platform/FileLock.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;

// A descriptor of its own on `native` (a file or a folder), closed on
// destruction; TryLock asks for the lock without waiting.
class OtherOpen {
public:
    explicit OtherOpen(const std::string& native) : FFd(::open(native.c_str(), O_RDONLY)) {}
    ~OtherOpen() {
        if (FFd >= 0)
            ::close(FFd);
    }
    OtherOpen(const OtherOpen&) = delete;
    OtherOpen& operator=(const OtherOpen&) = delete;
    bool TryLock() const { return ::flock(FFd, LOCK_EX | LOCK_NB) == 0; }
    void Lock() const { ASSERT_EQ(::flock(FFd, LOCK_EX), 0); }
    void Unlock() const { ::flock(FFd, LOCK_UN); }

private:
    int FFd;
};

// Gives 0 if the name cannot be read.
uint64_t InodeOf(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

TEST(ReplaceLockTest, LocksTheFileOrItsFolderWhileThereIsNoFile) {
    ScratchFolder folder;
    const LString path = folder.ProgramPath("T.^");
    {
        ReplaceLock lock;
        ASSERT_TRUE(lock.Acquire(path));
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_FALSE(lock.FileExists());
        // The temporary closes its descriptor at the end of the statement, which drops a lock it
        // may have gained, so probing does not disturb later steps.
        EXPECT_FALSE(OtherOpen(folder.Native()).TryLock());
    }
    EXPECT_TRUE(OtherOpen(folder.Native()).TryLock());

    folder.Write("T.^", "bytes");
    ReplaceLock lock;
    ASSERT_TRUE(lock.Acquire(path));
    EXPECT_TRUE(lock.FileExists());
    EXPECT_EQ(lock.File().inode, InodeOf(folder.Native("T.^")));
    EXPECT_EQ(lock.File().size, 5);
    EXPECT_FALSE(OtherOpen(folder.Native("T.^")).TryLock());
    // With the file present, the folder itself stays free for others.
    EXPECT_TRUE(OtherOpen(folder.Native()).TryLock());
    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(OtherOpen(folder.Native("T.^")).TryLock());
}

// The holder before replaced the file by renaming a new one over its name:
// the waiting one ends up holding the new file, not the replaced one.
TEST(ReplaceLockTest, AFileReplacedWhileWaitingIsLockedAgainUnderItsName) {
    ScratchFolder folder;
    folder.Write("T.^", "old");
    const OtherOpen old(folder.Native("T.^"));
    old.Lock();
    ReplaceLock lock;
    bool acquired = false;
    // The thread may reach the lock before or after the rename below; both orders must end with
    // the new file locked. `acquired` is read only after the join.
    std::thread waiting([&] { acquired = lock.Acquire(folder.ProgramPath("T.^")); });
    folder.Write("new", "new file");
    ASSERT_EQ(std::rename(folder.Native("new").c_str(), folder.Native("T.^").c_str()), 0);
    // Opened after the rename, so this descriptor belongs to the new file, while `old` still holds
    // the replaced one.
    const OtherOpen replaced(folder.Native("T.^"));
    old.Unlock();
    waiting.join();
    ASSERT_TRUE(acquired);
    EXPECT_EQ(lock.File().inode, InodeOf(folder.Native("T.^")));
    EXPECT_EQ(lock.File().size, 8);
    EXPECT_FALSE(replaced.TryLock());
}

TEST(ReplaceLockTest, AMissingFolderFails) {
    ScratchFolder folder;
    ReplaceLock lock;
    EXPECT_FALSE(lock.Acquire(folder.ProgramPath("missing\\T.^")));
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    EXPECT_FALSE(lock.IsHeld());
}

TEST(ReplaceLockTest, SameFileVersionComparesIdentitySizeAndTime) {
    FileInfo a;
    a.device = 1;
    a.inode = 2;
    a.size = 3;
    a.writeTime = {4, 5};
    EXPECT_TRUE(SameFileVersion(a, a));
    // Each round changes one of the five fields, so a comparison that skipped a field would fail
    // with its number.
    for (int field = 0; field < 5; ++field) {
        FileInfo b = a;
        switch (field) {
        case 0:
            b.device = 9;
            break;
        case 1:
            b.inode = 9;
            break;
        case 2:
            b.size = 9;
            break;
        case 3:
            b.writeTime.seconds = 9;
            break;
        default:
            b.writeTime.nanoseconds = 9;
            break;
        }
        EXPECT_FALSE(SameFileVersion(a, b)) << field;
    }
}

} // namespace
