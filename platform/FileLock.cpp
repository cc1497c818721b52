#include "platform/FileLock.h"

#include "platform/FileOps.h"
#include "platform/NativePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Tries before giving up on a name that is replaced again and again.
constexpr int MaxAttempts = 10000;

std::string ParentFolder(const std::string& native) {
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

// Waits for the exclusive lock; a signal does not end the wait.
bool LockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

ReplaceLock::~ReplaceLock() {
    Release();
}

void ReplaceLock::Release() {
    if (FFd >= 0)
        ::close(FFd); // closing the last descriptor releases the lock
    FFd = -1;
    FExists = false;
    FInfo = FileInfo();
}

bool ReplaceLock::Acquire(const LString& path) {
    Release();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const std::string native = NativePath(path);
        if (native.empty())
            return false;
        // Not blocking: a FIFO under the name must not stop the save here.
        bool onFolder = false;
        int fd = Ops().Open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        if (fd < 0) {
            if (errno != ENOENT)
                return FailFromErrno(errno, native);
            const std::string folder = ParentFolder(native);
            fd = Ops().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
            if (fd < 0)
                return FailFromErrno(errno, native); // a missing folder gives 3
            onFolder = true;
        }
        if (!LockExclusive(fd)) {
            const int err = errno;
            ::close(fd);
            return FailFromErrno(err, native);
        }
        struct stat now;
        const bool exists = ::stat(native.c_str(), &now) == 0;
        if (!exists && errno != ENOENT) {
            const int err = errno;
            ::close(fd);
            return FailFromErrno(err, native);
        }
        bool current = !exists;
        if (!onFolder) {
            struct stat held;
            current = exists && ::fstat(fd, &held) == 0 && held.st_dev == now.st_dev &&
                      held.st_ino == now.st_ino;
        }
        if (current) {
            FFd = fd;
            FExists = exists;
            if (exists)
                FillFileInfo(now, FInfo);
            return true;
        }
        // Replaced, deleted or created meanwhile: lock what the name leads to now.
        ::close(fd);
    }
    SetLastError(ErrorBusy);
    return false;
}

bool SameFileVersion(const FileInfo& a, const FileInfo& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.writeTime == b.writeTime;
}

} // namespace platform
