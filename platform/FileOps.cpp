/*
 * Carries out file changes through a replaceable object and keeps the folder listings in step with
 * them. Ops() hands out the object `currentOps` points to, the default one unless a ScopedFileOps
 * has put another there. Calls that can add or remove a name run BeforeChange, the system call
 * and, only on success, NoteChange, in that order. Calls on an open descriptor go straight to the
 * system.
 */
#include "platform/FileOps.h"

#include "platform/FolderListings.h"
#include "platform/Interrupt.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

FileOps defaultOps;
FileOps* currentOps = &defaultOps;

} // namespace

// The changes below keep the folder listings of a FolderListingScope up to
// date (FolderListings.h).

int FileOps::Open(const char* path, int flags, mode_t mode) {
    // Without O_CREAT no name can appear, so the listings are not told.
    const bool creates = (flags & O_CREAT) != 0;
    if (creates)
        listings::BeforeChange(nullptr, path);
    int fd;
    do {
        // A signal restarts the open unless an interrupt is pending; then the caller gets -1 with
        // EINTR.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR && !InterruptPending());
    if (creates && fd >= 0)
        listings::NoteChange(nullptr, path);
    return fd;
}

// May write fewer bytes than asked; the caller has to loop.
ssize_t FileOps::Write(int fd, const void* data, size_t count) {
    return ::write(fd, data, count);
}

int FileOps::Fsync(int fd) {
    return ::fsync(fd);
}

int FileOps::Close(int fd) {
    return ::close(fd);
}

namespace {

// Other errors, such as an existing target, are returned at once; only a lack of support leads to
// the fallback.
int RenameNoReplaceNative(const char* from, const char* to) {
    const int r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (r == 0 || (errno != EINVAL && errno != ENOSYS))
        return r;
    // File systems without RENAME_NOREPLACE: link refuses an existing target.
    if (::link(from, to) != 0)
        return -1;
    return ::unlink(from);
}

// Runs a change that removes the name `removed` and creates `created`
// (either may be null), telling the listings when it succeeded.
template <typename Change>
int Changing(const char* removed, const char* created, Change change) {
    listings::BeforeChange(removed, created);
    const int r = change();
    // Nothing runs after a failed change, so the caller still finds its errno.
    if (r == 0)
        listings::NoteChange(removed, created);
    return r;
}

} // namespace

int FileOps::Rename(const char* from, const char* to) {
    return Changing(from, to, [&] { return ::rename(from, to); });
}

int FileOps::RenameNoReplace(const char* from, const char* to) {
    return Changing(from, to, [&] { return RenameNoReplaceNative(from, to); });
}

int FileOps::Link(const char* from, const char* to) {
    return Changing(nullptr, to, [&] { return ::link(from, to); });
}

int FileOps::Unlink(const char* path) {
    return Changing(path, nullptr, [&] { return ::unlink(path); });
}

int FileOps::Mkdir(const char* path, mode_t mode) {
    return Changing(nullptr, path, [&] { return ::mkdir(path, mode); });
}

int FileOps::Rmdir(const char* path) {
    return Changing(path, nullptr, [&] { return ::rmdir(path); });
}

int FileOps::Ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

FileOps& Ops() {
    return *currentOps;
}

// Keeps the previous object, so scopes can nest when they end in reverse order. `ops` is not owned
// and must outlive the scope.
ScopedFileOps::ScopedFileOps(FileOps& ops) : FPrevious(currentOps) {
    currentOps = &ops;
}

ScopedFileOps::~ScopedFileOps() {
    currentOps = FPrevious;
}

} // namespace platform
