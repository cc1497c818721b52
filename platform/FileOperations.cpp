/*
 * Looks up, moves, deletes, creates and lists files and folders. Public functions take program
 * paths, turn them into native paths with NativePath and stop when the result is empty, since the
 * last error is then already set. The work is done by helpers that know only native names.
 * Deleting or moving a file first asks MayDeleteNative whether an open in this process forbids it;
 * the change itself then goes through Ops(), while queries and chmod call the system directly.
 * Some callers decide by the last error a helper left, so it must not be overwritten in between.
 */
#include "base/CodePage.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/NativeCopy.h"
#include "platform/NativePaths.h"
#include "platform/PendingSaves.h"
#include "platform/ShareTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// An empty name means that NativePath failed, so its last error is kept. Symbolic links are
// followed: `st` describes what the name leads to.
bool StatNative(const std::string& native, struct stat& st) {
    if (native.empty())
        return false;
    if (::stat(native.c_str(), &st) != 0)
        return FailFromErrno(errno, native);
    return true;
}

// Works depth first and stops at the first failure; what was deleted by then stays deleted. lstat
// makes a link to a folder count as a plain entry, so the link goes and the folder it leads to
// keeps its contents. A folder first gets the owner's read, write and search bits, which listing
// and emptying it need.
bool DeleteTreeNative(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
        return errno == ENOENT ? true : FailFromErrno(errno, native);
    if (!S_ISDIR(st.st_mode)) {
        if (!MayDeleteNative(native.c_str())) {
            SetLastError(ErrorSharingViolation);
            return false;
        }
        // A name that vanished since the lstat counts as deleted.
        if (Ops().Unlink(native.c_str()) != 0 && errno != ENOENT)
            return FailFromErrno(errno, native);
        return true;
    }
    ::chmod(native.c_str(), (st.st_mode & 07777) | S_IRWXU);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return FailFromErrno(errno, native);
    // The names are collected and the folder closed before anything is deleted. Entries thus do
    // not change under a running readdir, and the recursion does not hold one open descriptor per
    // level.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names)
        if (!DeleteTreeNative(native + "/" + name))
            return false;
    if (Ops().Rmdir(native.c_str()) != 0 && errno != ENOENT)
        return FailFromErrno(errno, native);
    return true;
}

// Moves a regular file to another file system by copying it and deleting the
// source, as a move across volumes does on Windows; folders refuse (17).
bool MoveAcrossDevices(const std::string& from, const std::string& to, bool replace) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return FailFromErrno(errno, from);
    // lstat does not follow links, so a symbolic link is refused here as well as a folder.
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ErrorNotSameDevice);
        return false;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailFromErrno(errno, from);
    const bool copied = CopyOpenFile(in, from, to, replace);
    ::close(in);
    if (!copied)
        return false;
    // When the source cannot be deleted the copy is removed, so the move does not leave the file
    // under two names. The first errno is saved because the second Unlink may change it.
    if (Ops().Unlink(from.c_str()) != 0) {
        const int err = errno;
        Ops().Unlink(to.c_str());
        return FailFromErrno(err, from);
    }
    return true;
}

bool MoveNative(const std::string& a, const std::string& b, bool replace) {
    // The target is asked about only when it may be replaced; without `replace` an existing target
    // makes the rename fail anyway.
    if (!MayDeleteNative(a.c_str()) || (replace && !MayDeleteNative(b.c_str()))) {
        SetLastError(ErrorSharingViolation);
        return false;
    }
    struct stat target;
    if (replace && ::stat(b.c_str(), &target) == 0 && !S_ISDIR(target.st_mode) &&
        !(target.st_mode & S_IWUSR)) {
        // A read-only file refuses to be replaced, as on Windows.
        SetLastError(ErrorAccessDenied);
        return false;
    }
    const int r =
        replace ? Ops().Rename(a.c_str(), b.c_str()) : Ops().RenameNoReplace(a.c_str(), b.c_str());
    if (r == 0)
        return true;
    // Saved at once, since the lstat below may set errno itself.
    const int err = errno;
    if (err == EXDEV)
        return MoveAcrossDevices(a, b, replace);
    // Finds out which name the error belongs to. If the source is gone, the error is mapped for
    // `a`. If it is there, it is mapped for `b`: an ENOENT from the rename then means a missing
    // target folder, and MapErrno gives 3 instead of 2.
    struct stat st;
    if (::lstat(a.c_str(), &st) != 0)
        return FailFromErrno(errno, a);
    return FailFromErrno(err, b);
}

} // namespace

// Path and descriptor queries both fill FileInfo here, so their results can be compared field by
// field.
void FillFileInfo(const struct stat& st, FileInfo& info) {
    info.isFolder = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.size = st.st_size;
    info.writeTime = {static_cast<int64_t>(st.st_mtim.tv_sec),
                      static_cast<int32_t>(st.st_mtim.tv_nsec)};
    info.device = static_cast<uint64_t>(st.st_dev);
    info.inode = static_cast<uint64_t>(st.st_ino);
}

bool Stat(const LString& path, FileInfo& info) {
    // Most paths exist as written: one system call then.
    const std::string written = NativePathAsWritten(path);
    if (written.empty())
        return false;
    struct stat st;
    // Any failure of the first stat leads to the case-insensitive lookup, and only the second stat
    // sets the last error. `info` is left untouched when both fail.
    if (::stat(written.c_str(), &st) != 0 && !StatNative(NativePath(path), st))
        return false;
    FillFileInfo(st, info);
    return true;
}

// Asks the descriptor, so the answer is about the opened file even if its name has since been
// given to another.
bool Stat(const File& file, FileInfo& info) {
    struct stat st;
    if (::fstat(file.Fd(), &st) != 0)
        return FailFromErrno(errno, file.NativeName());
    FillFileInfo(st, info);
    return true;
}

bool Exists(const LString& path, int* error) {
    FileInfo info;
    if (Stat(path, info)) {
        if (error)
            *error = 0;
        return true;
    }
    // Stat has set the last error, and it stays set for the caller even when `error` receives 0.
    const int code = LastError();
    if (error)
        *error = (code == ErrorFileNotFound || code == ErrorPathNotFound) ? 0 : code;
    return false;
}

bool IsFolder(const LString& path) {
    FileInfo info;
    return Stat(path, info) && info.isFolder;
}

bool MoveFile(const LString& from, const LString& to) {
    const std::string a = NativePath(from);
    const std::string b = NativePath(to);
    if (a.empty() || b.empty())
        return false;
    return MoveNative(a, b, false);
}

bool ReplaceFile(const LString& from, const LString& to) {
    const std::string a = NativePath(from);
    const std::string b = NativePath(to);
    if (a.empty() || b.empty())
        return false;
    return MoveNative(a, b, true);
}

bool DeleteFile(const LString& path) {
    const std::string native = NativePath(path);
    // An unmapped drive (3) can hold no file, so the file counts as absent and the delete
    // succeeds; an invalid name (123) fails.
    if (native.empty())
        return LastError() == ErrorPathNotFound;
    struct stat st;
    // ENOTDIR means that a parent in the path is a file, so nothing can exist below it. A link is
    // examined itself, not its target.
    if (::lstat(native.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? true : FailFromErrno(errno, native);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ErrorAccessDenied);
        return false;
    }
    if (!MayDeleteNative(native.c_str())) {
        SetLastError(ErrorSharingViolation);
        return false;
    }
    // chmod follows links and would change the mode of the target, so a link is left out.
    if (!S_ISLNK(st.st_mode))
        ::chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR);
    if (Ops().Unlink(native.c_str()) != 0 && errno != ENOENT)
        return FailFromErrno(errno, native);
    return true;
}

bool DeleteTree(const LString& folder) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return LastError() == ErrorPathNotFound;
    // The root of the file system is never emptied.
    if (native == "/") {
        SetLastError(ErrorAccessDenied);
        return false;
    }
    return DeleteTreeNative(native);
}

bool CreateFolder(const LString& folder) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return false;
    if (Ops().Mkdir(native.c_str(), 0777) != 0)
        return FailFromErrno(errno, native);
    return true;
}

// Recurses up to the first level that exists, then creates on the way back. For `\a\b\c` with only
// `\a` present, the calls for `\a\b\c` and `\a\b` wait, the one for `\a` returns true, then `\a\b`
// and `\a\b\c` are made.
bool CreatePath(const LString& folder) {
    const LString absolute = AbsoluteProgramPath(folder);
    if (IsFolder(absolute))
        return true;
    const LString parent = ExtractFolder(absolute);
    // A root is its own folder; comparing the two ends the recursion there.
    if (!parent.IsEmpty() && parent != absolute && !CreatePath(parent))
        return false;
    if (CreateFolder(absolute))
        return true;
    // Another process may have created the folder after the first check, which is as good as
    // creating it here. A file of that name still fails. LastError is read first because IsFolder
    // may change it.
    return LastError() == ErrorFileExists && IsFolder(absolute);
}

bool ClearReadOnly(const LString& path) {
    const std::string native = NativePath(path);
    struct stat st;
    if (!StatNative(native, st))
        return false;
    // The mask drops the file type bits and keeps the rest: 0100444 becomes 0644.
    if (::chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return FailFromErrno(errno, native);
    return true;
}

bool CanSaveFile(const LString& path) {
    const std::string native = NativePath(path);
    // A save creates and renames files in the folder, which needs write and search permission
    // there. The path is made absolute first so that a bare name also has a folder.
    const std::string folder = NativePath(ExtractFolder(AbsoluteProgramPath(path)));
    if (native.empty() || folder.empty() || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return errno == ENOENT;
    // access alone is not enough: it grants root writing to a file of mode 0444, so the owner's
    // write bit is tested too.
    return (st.st_mode & S_IWUSR) != 0 && ::access(native.c_str(), W_OK) == 0;
}

std::vector<LString> ListNames(const LString& folder, const LString& mask, ListOptions options) {
    // A listing shows every file the program has saved.
    pending::CommitAll();
    std::vector<LString> names;
    const std::string native = NativePath(folder);
    if (native.empty())
        return names;
    DIR* dir = ::opendir(native.c_str());
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR)
            SetLastError(ErrorPathNotFound);
        else
            FailFromErrno(errno, native);
        return names;
    }
    const CodePage& page = CodePage::Current();
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        bool isFolder;
        // The entry type saves a stat for plain files and folders. Links and entries of unknown
        // type are looked up: a link to a folder counts as a folder, and a link that leads nowhere
        // is left out.
        if (entry->d_type == DT_DIR) {
            isFolder = true;
        } else if (entry->d_type == DT_REG) {
            isFolder = false;
        } else {
            struct stat st;
            if (::stat((native + "/" + std::string(raw)).c_str(), &st) != 0)
                continue;
            isFolder = S_ISDIR(st.st_mode);
        }
        if (isFolder ? !options.folders : !options.files)
            continue;
        LString name(page.FromUtf8(raw));
        // As in DOS listings, a name without an extension also matches as
        // if it ended with "." (so "*.*" lists every name).
        if (MatchMask(mask, name) || (!name.Contains('.') && MatchMask(mask, name + ".")))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // Names that differ only in case are ordered by the exact comparison, so the result does not
    // depend on the order in which readdir gives them.
    std::sort(names.begin(), names.end(), [](const LString& a, const LString& b) {
        const int c = CompareNoCase(a.View(), b.View());
        return c != 0 ? c < 0 : LString::Compare(a, b) < 0;
    });
    // Lets the caller tell an empty result with 0 (nothing matched) from one with an error (the
    // folder could not be listed).
    SetLastError(ErrorSuccess);
    return names;
}

// Remembers only the last `*` and, on a mismatch, lets it take one more character. With `*.txt`
// and `a.b.txt` the star first takes nothing, then `a`; `.` matches but `t` against `b` does not.
// It goes on to take `a.b`, after which `.txt` matches to the end.
bool MatchMask(const LString& mask, const LString& name) {
    const CodePage& page = CodePage::Current();
    auto up = [&](char c) { return page.Upper(static_cast<unsigned char>(c)); };
    const std::string_view m = mask.View();
    const std::string_view n = name.View();
    size_t mi = 0, ni = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    for (;;) {
        if (mi < m.size() && m[mi] == '*') {
            ++mi;
            // A `?` right after `*` may match nothing, so it is dropped: `a*?` matches `a`.
            while (mi < m.size() && (m[mi] == '*' || m[mi] == '?'))
                ++mi;
            if (mi == m.size())
                return true;
            starMask = mi;
            starName = ni;
            continue;
        }
        if (ni == n.size()) {
            // An exhausted name still matches trailing `?` and `*`.
            while (mi < m.size() && (m[mi] == '?' || m[mi] == '*'))
                ++mi;
            if (mi == m.size())
                return true;
        } else if (mi < m.size() && (m[mi] == '?' || up(m[mi]) == up(n[ni]))) {
            ++mi;
            ++ni;
            continue;
        }
        // No star to fall back on, or the last one has already taken the whole name.
        if (starMask == std::string_view::npos || starName >= n.size())
            return false;
        mi = starMask;
        ni = ++starName;
    }
}

namespace {

// Empty parts are dropped: `/a//b/` gives `a` and `b`, and `/` gives none. The loop runs one step
// past the end to store the last part.
std::vector<std::string> NativeComponents(const std::string& native) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= native.size(); ++i) {
        if (i == native.size() || native[i] == '/') {
            if (i > start)
                parts.push_back(native.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Expects resolved paths. The character after the prefix must be `/`, so `/data/table` is not
// within `/data/tab`; the folder itself is. The root needs its own case because its prefix already
// ends in `/`.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// Empty when the path cannot be resolved, as with a missing target or a loop of links. realpath
// allocates the text, so it is freed here.
std::string RealPathOf(const std::string& native) {
    char* real = ::realpath(native.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace

FolderLinks::FolderLinks(const LString& folder) {
    const std::string native = NativePath(folder);
    FReal = native.empty() ? std::string() : RealPathOf(native);
    if (FReal.empty())
        return; // a folder that does not exist holds no link
    FNative = native;
    FDepth = NativeComponents(native).size();
}

// The first FDepth components of `path` are taken to be the folder without comparing them, so the
// path must lie below it. For `/srv/data` (depth 2) and `/srv/data/in/x`, the names tested are
// `/srv/data/in` and `/srv/data/in/x`.
bool FolderLinks::FindOutside(const LString& path, LString& link, LString& target) const {
    if (FNative.empty())
        return false;
    const std::string nativePath = NativePath(path);
    if (nativePath.empty())
        return false;
    const std::string& realFolder = FReal;
    const std::vector<std::string> parts = NativeComponents(nativePath);
    // The root starts as empty text, since each step adds its own `/`.
    std::string walked = FNative == "/" ? std::string() : FNative;
    for (size_t i = FDepth; i < parts.size(); ++i) {
        walked += "/" + parts[i];
        struct stat st;
        if (::lstat(walked.c_str(), &st) != 0)
            return false;
        if (!S_ISLNK(st.st_mode))
            continue;
        const std::string real = RealPathOf(walked);
        // A link that stays inside is passed, and the walk goes on through it because a later
        // component may be a link too.
        if (!real.empty() && IsWithin(real, realFolder))
            continue;
        link = LString(CodePage::Current().FromUtf8(walked));
        target = LString(CodePage::Current().FromUtf8(real));
        return true;
    }
    return false;
}

bool FindLinkOutside(const LString& folder, const LString& path, LString& link, LString& target) {
    return FolderLinks(folder).FindOutside(path, link, target);
}

} // namespace platform
