#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"

namespace platform {

// The lock a process holds while it reads, merges and replaces a file that
// other processes of the program change too (a table file): an exclusive
// advisory lock (flock) on the file, or on its folder while no file of that
// name exists. Files are replaced by renaming a new one over the name, so
// once the lock is granted the name is checked to still lead to the locked
// file (or still to none); otherwise the lock is taken again on what the
// name leads to now. Holders replace or delete the file only while they hold
// the lock; readers take none. Released on destruction.
class ReplaceLock {
public:
    ReplaceLock() = default;
    ~ReplaceLock();
    ReplaceLock(const ReplaceLock&) = delete;
    ReplaceLock& operator=(const ReplaceLock&) = delete;

    // Waits until the lock for `path` is held. False with the last error set
    // when the file or its folder cannot be opened or locked.
    bool Acquire(const LString& path);
    void Release();
    bool IsHeld() const { return FFd >= 0; }

    // What the name led to when the lock was granted.
    bool FileExists() const { return FExists; }
    const FileInfo& File() const { return FInfo; }

private:
    int FFd = -1;
    bool FExists = false;
    FileInfo FInfo;
};

// The same file, unchanged: same device and inode, size and last-write time.
bool SameFileVersion(const FileInfo& a, const FileInfo& b);

} // namespace platform
