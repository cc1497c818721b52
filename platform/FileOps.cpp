#include "platform/FileOps.h"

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

int FileOps::Open(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t FileOps::Write(int fd, const void* data, size_t count) {
    return ::write(fd, data, count);
}

int FileOps::Fsync(int fd) {
    return ::fsync(fd);
}

int FileOps::Close(int fd) {
    return ::close(fd);
}

int FileOps::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileOps::RenameNoReplace(const char* from, const char* to) {
    const int r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (r == 0 || (errno != EINVAL && errno != ENOSYS))
        return r;
    // File systems without RENAME_NOREPLACE: link refuses an existing target.
    if (::link(from, to) != 0)
        return -1;
    return ::unlink(from);
}

int FileOps::Link(const char* from, const char* to) {
    return ::link(from, to);
}

int FileOps::Unlink(const char* path) {
    return ::unlink(path);
}

int FileOps::Mkdir(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}

int FileOps::Rmdir(const char* path) {
    return ::rmdir(path);
}

int FileOps::Ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

FileOps& Ops() {
    return *currentOps;
}

ScopedFileOps::ScopedFileOps(FileOps& ops) : FPrevious(currentOps) {
    currentOps = &ops;
}

ScopedFileOps::~ScopedFileOps() {
    currentOps = FPrevious;
}

} // namespace platform
