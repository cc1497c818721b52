#include "base/CodePage.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/NativeCopy.h"
#include "platform/NativePaths.h"
#include "platform/SafeWriteSteps.h"
#include "platform/ShareTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Longest file name the temporary names are built from (NAME_MAX minus the
// "." prefix and the ".xxxxxxxx.tmp" suffix).
constexpr size_t MaxTempBaseName = 255 - 14;

std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += letters[rng() % 36];
    return s;
}

constexpr std::string_view TempEnding = ".tmp";
constexpr size_t SuffixLength = 8;

// A name for a new file beside `target` that no one else uses.
std::string SiblingName(const std::string& target) {
    std::string name = target.substr(target.find_last_of('/') + 1);
    if (name.size() > MaxTempBaseName)
        name.resize(MaxTempBaseName);
    return safewrite::ParentOf(target) + "/." + name + "." + RandomSuffix() +
           std::string(TempEnding);
}

// True for the names SiblingName makes: "." + name + "." + suffix + ".tmp".
bool IsSiblingName(std::string_view name) {
    if (name.size() < 2 + 1 + SuffixLength + TempEnding.size() || name.front() != '.' ||
        name.substr(name.size() - TempEnding.size()) != TempEnding)
        return false;
    const std::string_view suffix =
        name.substr(name.size() - TempEnding.size() - SuffixLength, SuffixLength);
    for (const char c : suffix)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return name[name.size() - TempEnding.size() - SuffixLength - 1] == '.';
}

// Creates a new temporary file beside `target`; returns its descriptor. With
// `exactMode` the file gets `mode` as it is, not reduced by the umask.
int CreateSibling(const std::string& target, mode_t mode, bool exactMode, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = SiblingName(target);
        const int fd = Ops().Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            if (exactMode)
                ::fchmod(fd, mode);
            return fd;
        }
        if (errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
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

bool WriteBytes(int fd, const char* p, size_t left, int& err) {
    while (left) {
        const ssize_t n = Ops().Write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Closes and removes a temporary file whose filling failed with `err`.
int Discard(int fd, const std::string& tempPath, int err, const std::string& named) {
    Ops().Close(fd);
    Ops().Unlink(tempPath.c_str());
    FailFromErrno(err, named);
    return -1;
}

int FillUnsynced(const std::string& target, std::string_view data, mode_t mode, bool exactMode,
                 std::string& tempPath) {
    const int fd = CreateSibling(target, mode, exactMode, tempPath);
    if (fd < 0) {
        FailFromErrno(errno, target);
        return -1;
    }
    int err = 0;
    if (!WriteBytes(fd, data.data(), data.size(), err))
        return Discard(fd, tempPath, err, target);
    return fd;
}

int CopyFill(int in, const std::string& source, const std::string& target, mode_t mode,
             bool exactMode, std::string& tempPath) {
    const int fd = CreateSibling(target, mode, exactMode, tempPath);
    if (fd < 0) {
        FailFromErrno(errno, target);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR && !InterruptPending())
            continue;
        if (n < 0)
            return Discard(fd, tempPath, errno, source);
        if (n == 0)
            return fd;
        int err = 0;
        if (!WriteBytes(fd, buffer, static_cast<size_t>(n), err))
            return Discard(fd, tempPath, err, target);
    }
}

// Copies what remains of `in` into a new synced and closed temporary file
// beside `target`.
bool CopyToTemporary(int in, const std::string& source, const std::string& target, mode_t mode,
                     bool exactMode, std::string& tempPath) {
    const int fd = CopyFill(in, source, target, mode, exactMode, tempPath);
    return fd >= 0 && safewrite::SyncAndClose(fd, tempPath, target);
}

// Copies the old file's bytes into the backup (used where a hard link is
// refused, for example across file systems or where links do not exist).
bool CopyToBackup(const std::string& from, const std::string& bak) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailFromErrno(errno, from);
    struct stat st;
    const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0666;
    std::string temp;
    const bool copied = CopyToTemporary(in, from, bak, mode, true, temp);
    ::close(in);
    return copied && safewrite::Commit(temp, bak, true);
}

// Makes `bak` hold the old complete file `target`. The older backup is
// replaced only once the new one exists, so a failure keeps it.
bool MakeBackup(const std::string& target, const std::string& bak) {
    // Already a link to the old file (an earlier save failed after making
    // it): renaming another link over it would do nothing.
    struct stat a, b;
    if (::stat(target.c_str(), &a) == 0 && ::lstat(bak.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string linkPath = SiblingName(bak);
        if (Ops().Link(target.c_str(), linkPath.c_str()) == 0)
            return safewrite::Commit(linkPath, bak, true);
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return true; // the old file vanished meanwhile: nothing to keep
        break;
    }
    return CopyToBackup(target, bak);
}

bool IsReadOnly(const struct stat& st) {
    return !(st.st_mode & S_IWUSR);
}

} // namespace

bool ReadWholeFile(const LString& path, LString& contents) {
    File file;
    if (!file.Open(path, Creation::OpenExisting, AccessRead, ShareRead | ShareWrite))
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

namespace safewrite {

bool PrepareWrite(const LString& path, Target& target) {
    target.named = NativePath(path);
    if (target.named.empty())
        return false;
    target.path = FollowLink(target.named);
    if (!MayDeleteNative(target.path.c_str())) {
        SetLastError(ErrorSharingViolation);
        return false;
    }
    struct stat st;
    target.exists = ::stat(target.path.c_str(), &st) == 0;
    if (target.exists && S_ISDIR(st.st_mode)) {
        SetLastError(ErrorAccessDenied);
        return false;
    }
    if (target.exists && IsReadOnly(st)) {
        // A read-only file refuses to be saved over, as on Windows.
        SetLastError(ErrorAccessDenied);
        return false;
    }
    target.mode = target.exists ? (st.st_mode & 0777) : 0666;
    return true;
}

bool PrepareCopy(int in, const std::string& from, const std::string& to, bool overwrite,
                 CopySource& source, Target& target) {
    struct stat st;
    if (::fstat(in, &st) != 0)
        return FailFromErrno(errno, from);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ErrorAccessDenied);
        return false;
    }
    source.fd = in;
    source.name = from;
    source.mode = (st.st_mode & 0777) | S_IWUSR;
    source.writeTime = st.st_mtim;
    target.named = to;
    target.path = FollowLink(to);
    struct stat old;
    target.exists = ::stat(target.path.c_str(), &old) == 0;
    if (target.exists) {
        if (!overwrite) {
            SetLastError(ErrorFileExists);
            return false;
        }
        if (S_ISDIR(old.st_mode) || IsReadOnly(old)) {
            SetLastError(ErrorAccessDenied);
            return false;
        }
    }
    target.mode = source.mode;
    return true;
}

int WriteUnsynced(const Target& target, std::string_view data, std::string& tempPath) {
    return FillUnsynced(target.path, data, target.mode, target.exists, tempPath);
}

int CopyUnsynced(const CopySource& source, const Target& target, std::string& tempPath) {
    const int fd = CopyFill(source.fd, source.name, target.path, source.mode, true, tempPath);
    if (fd < 0)
        return -1;
    // The copy keeps the source's last-write time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.writeTime};
    if (::futimens(fd, times) != 0)
        return Discard(fd, tempPath, errno, target.path);
    return fd;
}

bool SyncAndClose(int fd, const std::string& tempPath, const std::string& target) {
    bool ok = true;
    int err = 0;
    if (Ops().Fsync(fd) != 0) {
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

std::string ParentOf(const std::string& native) {
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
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

bool Commit(const std::string& tempPath, const std::string& target, bool replace) {
    const int r = replace ? Ops().Rename(tempPath.c_str(), target.c_str())
                          : Ops().RenameNoReplace(tempPath.c_str(), target.c_str());
    if (r != 0) {
        const int err = errno;
        Ops().Unlink(tempPath.c_str());
        return FailFromErrno(err, target);
    }
    return true;
}

} // namespace safewrite

bool WriteFileAtomic(const LString& path, std::string_view data, Backup backup, FileInfo* written) {
    safewrite::Target target;
    if (!safewrite::PrepareWrite(path, target))
        return false;
    std::string temp;
    const int fd = safewrite::WriteUnsynced(target, data, temp);
    if (fd < 0)
        return false;
    // The rename keeps the file's identity, size and last-write time.
    struct stat st;
    if (written && ::fstat(fd, &st) != 0) {
        const int err = errno;
        Discard(fd, temp, err, target.path);
        return false;
    }
    if (!safewrite::SyncAndClose(fd, temp, target.path))
        return false;
    if (written)
        FillFileInfo(st, *written);
    // The backup sits beside the name the caller saved, also through a link.
    if (backup == Backup::Keep && target.exists &&
        !MakeBackup(target.path, target.named + ".bak")) {
        const int code = LastError();
        Ops().Unlink(temp.c_str());
        SetLastError(code);
        return false;
    }
    return safewrite::Commit(temp, target.path, true) &&
           safewrite::SyncFolder(safewrite::ParentOf(target.path));
}

bool CopyOpenFile(int in, const std::string& from, const std::string& to, bool overwrite) {
    safewrite::CopySource source;
    safewrite::Target target;
    if (!safewrite::PrepareCopy(in, from, to, overwrite, source, target))
        return false;
    std::string temp;
    const int fd = safewrite::CopyUnsynced(source, target, temp);
    if (fd < 0 || !safewrite::SyncAndClose(fd, temp, target.path))
        return false;
    return safewrite::Commit(temp, target.path, overwrite) &&
           safewrite::SyncFolder(safewrite::ParentOf(target.path));
}

bool CopyFile(const LString& from, const LString& to, bool overwrite) {
    // Opening the source applies the sharing rules of the files open here.
    File source;
    if (!source.OpenForReading(from))
        return false;
    const std::string target = NativePath(to);
    if (target.empty())
        return false;
    return CopyOpenFile(source.Fd(), source.NativeName(), target, overwrite);
}

bool MakeTempFile(const LString& folder, const LString& prefix, LString& path) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return false;
    if (prefix.Contains('\0')) {
        SetLastError(ErrorInvalidName);
        return false;
    }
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

bool RemoveStaleTemporaries(const LString& folder, FileTime before) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return false;
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return errno == ENOENT || errno == ENOTDIR || FailFromErrno(errno, native);
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!IsSiblingName(name))
            continue;
        const std::string path = native + "/" + std::string(name);
        // The change time, which no one can set: a copy's temporary file
        // carries its source's write time.
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            FileTime{st.st_ctim.tv_sec, static_cast<int32_t>(st.st_ctim.tv_nsec)} < before)
            stale.push_back(path);
    }
    ::closedir(dir);
    bool ok = true;
    for (const std::string& path : stale)
        if (Ops().Unlink(path.c_str()) != 0 && errno != ENOENT)
            ok = FailFromErrno(errno, path);
    return ok;
}

} // namespace platform
