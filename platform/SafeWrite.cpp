#include "platform/CodePage.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/ShareTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string ParentOf(const std::string& native) {
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += letters[rng() % 36];
    return s;
}

// Creates a new temporary file beside `target`; returns its descriptor.
int CreateSibling(const std::string& target, mode_t mode, std::string& tempPath) {
    const std::string folder = ParentOf(target);
    const std::string name = target.substr(target.find_last_of('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "/." + name + "." + RandomSuffix() + ".tmp";
        const int fd = Ops().Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // nothing to sync through; the rename stands
    const int r = Ops().Fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems refuse fsync on folders; that is not a failed save.
    if (r != 0 && err != EINVAL && err != EROFS && err != ENOTSUP)
        return FailFromErrno(err, folder);
    return true;
}

// The real file behind a symbolic link, so a save replaces the target and
// keeps the link.
std::string FollowLink(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return native;
    char* real = ::realpath(native.c_str(), nullptr);
    if (!real)
        return native;
    std::string result(real);
    std::free(real);
    return result;
}

// Writes `data` to a new synced and closed temporary file beside `target`.
bool WriteTemporary(const std::string& target, std::string_view data, mode_t mode,
                    std::string& tempPath) {
    const int fd = CreateSibling(target, mode, tempPath);
    if (fd < 0)
        return FailFromErrno(errno, target);
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    int err = 0;
    while (left) {
        const ssize_t n = Ops().Write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && Ops().Fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (Ops().Close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        Ops().Unlink(tempPath.c_str());
        return FailFromErrno(err, target);
    }
    return true;
}

// Copies the old file's bytes into a new backup file (used where a hard link
// is refused, for example on file systems without links).
bool CopyToBackup(const std::string& from, const std::string& bak) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailFromErrno(errno, from);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            return FailFromErrno(err, from);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(in);
    struct stat st;
    const mode_t mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    std::string temp;
    if (!WriteTemporary(bak, bytes, mode, temp))
        return false;
    if (Ops().Rename(temp.c_str(), bak.c_str()) != 0) {
        const int err = errno;
        Ops().Unlink(temp.c_str());
        return FailFromErrno(err, bak);
    }
    return true;
}

bool MakeBackup(const std::string& target) {
    const std::string bak = target + ".bak";
    if (Ops().Unlink(bak.c_str()) != 0 && errno != ENOENT)
        return FailFromErrno(errno, bak);
    if (Ops().Link(target.c_str(), bak.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return true; // the old file vanished meanwhile: nothing to keep
    return CopyToBackup(target, bak);
}

} // namespace

bool ReadWholeFile(const LString& path, LString& contents) {
    File file;
    if (!file.Open(path, Creation::OpenExisting, AccessRead, ShareNone))
        return false;
    const int64_t size = file.Size();
    if (size > INT_MAX - 64) {
        SetLastError(ErrorNotEnoughMemory);
        return false;
    }
    LString bytes;
    bytes.Reserve(static_cast<int>(size > 0 ? size : 0));
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (static_cast<long long>(bytes.Length()) + n > INT_MAX - 64) {
            SetLastError(ErrorNotEnoughMemory);
            return false;
        }
        bytes.Append(buffer, static_cast<int>(n));
    }
    file.Close();
    contents = std::move(bytes);
    return true;
}

bool WriteFileAtomic(const LString& path, std::string_view data, Backup backup) {
    std::string target = NativePath(path);
    if (target.empty())
        return false;
    target = FollowLink(target);
    if (!MayDeleteNative(target.c_str())) {
        SetLastError(ErrorSharingViolation);
        return false;
    }
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetLastError(ErrorAccessDenied);
        return false;
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    if (exists && !(mode & S_IWUSR)) {
        // A read-only file refuses to be saved over, as on Windows.
        SetLastError(ErrorAccessDenied);
        return false;
    }

    std::string temp;
    if (!WriteTemporary(target, data, mode, temp))
        return false;
    if (backup == Backup::Keep && exists && !MakeBackup(target)) {
        const int code = LastError();
        Ops().Unlink(temp.c_str());
        SetLastError(code);
        return false;
    }
    if (Ops().Rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        Ops().Unlink(temp.c_str());
        return FailFromErrno(err, target);
    }
    return SyncFolder(ParentOf(target));
}

bool CopyFile(const LString& from, const LString& to, bool overwrite) {
    File source;
    if (!source.OpenForReading(from))
        return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const long n = source.Read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    FileTime time;
    if (!GetWriteTime(source.Fd(), time))
        return false;
    struct stat st;
    const mode_t mode = ::fstat(source.Fd(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    source.Close();

    std::string target = NativePath(to);
    if (target.empty())
        return false;
    target = FollowLink(target);
    std::string temp;
    if (!WriteTemporary(target, bytes, mode | S_IWUSR, temp))
        return false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    const bool timed = fd >= 0 && SetWriteTime(fd, time);
    const int timeError = LastError();
    if (fd >= 0)
        ::close(fd);
    if (!timed) {
        Ops().Unlink(temp.c_str());
        SetLastError(fd >= 0 ? timeError : ErrorAccessDenied);
        return false;
    }
    const int r = overwrite ? Ops().Rename(temp.c_str(), target.c_str())
                            : Ops().RenameNoReplace(temp.c_str(), target.c_str());
    if (r != 0) {
        const int err = errno;
        Ops().Unlink(temp.c_str());
        return FailFromErrno(err, target);
    }
    return SyncFolder(ParentOf(target));
}

bool MakeTempFile(const LString& folder, const LString& prefix, LString& path) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const LString name = prefix + LString(RandomSuffix());
        const std::string candidate = native + "/" + CodePage::Current().ToUtf8(name.View());
        const int fd = Ops().Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            Ops().Close(fd);
            path = AbsoluteProgramPath(folder) + "\\" + name;
            return true;
        }
        if (errno != EEXIST)
            return FailFromErrno(errno, candidate);
    }
    SetLastError(ErrorFileExists);
    return false;
}

} // namespace platform
