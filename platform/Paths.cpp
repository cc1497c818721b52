/*
 * Translates between program paths, with backslashes, drive letters and code page bytes, and
 * native UTF-8 paths. A program path is first made absolute against the current folder, then its
 * drive is replaced by the mapped root, and last its components are matched to what is on disk
 * without regard to case. The current folder and the drive map are shared state behind one mutex,
 * which is held only for short accesses because the path functions call each other. The remaining
 * functions take paths apart or join them as plain text.
 */
#include "base/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/FolderListings.h"
#include "platform/NativePaths.h"
#include "platform/PendingSaves.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Guards the current folder, its flag and the drive map. It is not recursive, so nothing that
// calls CurrentFolder or SpellNative may hold it.
std::mutex stateMutex;
LString currentFolder;
bool currentFolderSet = false;
// Letters are stored in upper case, since SpellNative looks them up that way.
std::vector<std::pair<char, std::string>> driveMap;

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsDrivePath(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits at `\` and `/`, dropping empty components.
std::vector<std::string_view> Components(std::string_view p) {
    // The parts are views into the caller's text, which must outlive them and stay unchanged.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last component is closed like the others; "a//b"
    // gives "a" and "b".
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '\\' || p[i] == '/') {
            if (i > start)
                parts.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

LString ProcessWorkingFolder() {
    // With a null buffer getcwd allocates the result itself, which must be released with free.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd)
        return LString("\\");
    return FromNativePath(cwd.get());
}

bool LexistsNative(const std::string& native) {
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return ::lstat(native.c_str(), &st) == 0;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The entry of `folder` whose name equals `name` without regard to case:
// the exact spelling when present, else the first in the program's order.
// `openError` receives the errno when the folder cannot be read.
bool FindNoCase(const std::string& folder, std::string_view nameUtf8, std::string& found,
                int* openError = nullptr) {
    bool present = false;
    // A kept listing settles the question both ways; the folder is read only when there is no
    // answer from it.
    if (listings::Find(folder, nameUtf8, found, present))
        return present;
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) {
        if (openError)
            *openError = errno;
        return false;
    }
    const CodePage& page = CodePage::Current();
    const std::string wanted = page.FromUtf8(nameUtf8);
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        // An exact match ends the search, whatever other spellings were collected before it.
        if (candidate == nameUtf8) {
            ::closedir(dir);
            found = std::string(candidate);
            return true;
        }
        // ASCII names are the same bytes in every code page: no conversion.
        const bool same = IsAscii(candidate) ? EqualNoCase(candidate, wanted)
                                             : EqualNoCase(page.FromUtf8(candidate), wanted);
        if (same)
            matches.emplace_back(candidate);
    }
    ::closedir(dir);
    if (matches.empty())
        return false;
    // readdir has no defined order, so sorting makes the choice among several spellings
    // repeatable.
    std::sort(matches.begin(), matches.end(), listings::NameBefore);
    found = matches.front();
    return true;
}

} // namespace

LString StartingFolder() {
    return ProcessWorkingFolder();
}

LString CurrentFolder() {
    std::lock_guard<std::mutex> lock(stateMutex);
    // The process's folder is asked for once, at first use, unless SetCurrentFolder came earlier;
    // the stored value counts from then on.
    if (!currentFolderSet) {
        currentFolder = ProcessWorkingFolder();
        currentFolderSet = true;
    }
    return currentFolder;
}

bool SetCurrentFolder(const LString& folder) {
    if (folder.IsEmpty())
        return true;
    // Both calls can take stateMutex themselves, so the lock comes only after them, when the
    // folder has been checked.
    const LString absolute = AbsoluteProgramPath(folder);
    const std::string native = NativePath(absolute);
    if (native.empty())
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return FailFromErrno(errno, native);
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ErrorDirectory);
        return false;
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    // The program spelling is stored, not the native one, so a later drive map applies to it as
    // well.
    currentFolder = absolute;
    currentFolderSet = true;
    return true;
}

void SetDriveMap(std::vector<std::pair<char, std::string>> map) {
    for (auto& entry : map)
        entry.first = UpperAscii(entry.first);
    std::lock_guard<std::mutex> lock(stateMutex);
    driveMap = std::move(map);
}

bool IsAbsoluteProgramPath(const LString& path) {
    const std::string_view p = path.View();
    return (!p.empty() && p[0] == '\\') || IsDrivePath(p);
}

LString AbsoluteProgramPath(const LString& path) {
    std::string_view p = path.View();
    LString base;
    LString prefix;
    // A drive path starts at the drive's root even without a backslash: "C:X" becomes "C:\X".
    if (IsDrivePath(p)) {
        prefix = LString(p.substr(0, 2));
        p = p.substr(2);
    } else if (!p.empty() && (p[0] == '\\' || p[0] == '/')) {
        // absolute POSIX path
    } else {
        base = CurrentFolder();
        // The drive is set apart from the base so that ".." cannot remove it. From "C:\WORK\A",
        // the path "..\B" gives "C:\WORK\B".
        if (IsDrivePath(base.View())) {
            prefix = LString(base.View().substr(0, 2));
            base = LString(base.View().substr(2));
        }
    }
    std::vector<std::string_view> parts;
    for (std::string_view c : Components(base.View()))
        parts.push_back(c);
    for (std::string_view c : Components(p)) {
        if (c == ".")
            continue;
        if (c == "..") {
            // A ".." at the root has nothing left to remove and is dropped.
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(c);
    }
    LString result = prefix;
    // The root keeps its backslash, as in "C:\", while other results end without one.
    if (parts.empty())
        return result + "\\";
    for (std::string_view c : parts) {
        result += '\\';
        result += c;
    }
    return result;
}

namespace {

// The native spelling of a program path as it is written: the root of its
// drive and its components in UTF-8. False for an unmapped drive.
bool SpellNative(const LString& path, std::string& root, std::vector<std::string>& parts,
                 std::string& exact) {
    // The system would take the name only up to its byte 0.
    if (path.Contains('\0')) {
        SetLastError(ErrorInvalidName);
        return false;
    }
    const LString absolute = AbsoluteProgramPath(path);
    std::string_view p = absolute.View();
    if (IsDrivePath(p)) {
        const char letter = UpperAscii(p[0]);
        bool mapped = false;
        {
            // AbsoluteProgramPath above has released the mutex by now, and the root is copied
            // while it is held.
            std::lock_guard<std::mutex> lock(stateMutex);
            for (const auto& [drive, native] : driveMap) {
                if (drive == letter) {
                    root = native;
                    mapped = true;
                    break;
                }
            }
        }
        if (!mapped) {
            SetLastError(ErrorPathNotFound);
            return false;
        }
        // Each component brings its own slash. With C mapped to "/mnt/c/", "C:\A\b" becomes
        // "/mnt/c/A/b", and a drive mapped to "/" gets an empty root.
        while (!root.empty() && root.back() == '/')
            root.pop_back();
        p = p.substr(2);
    }
    const CodePage& page = CodePage::Current();
    for (std::string_view c : Components(p))
        parts.push_back(page.ToUtf8(c));
    exact = root;
    for (const std::string& c : parts) {
        exact += '/';
        exact += c;
    }
    // An empty result means the root folder itself, which needs its slash back.
    if (exact.empty())
        exact.push_back('/');
    return true;
}

} // namespace

std::string NativePathAsWritten(const LString& path) {
    std::string root, exact;
    std::vector<std::string> parts;
    if (!SpellNative(path, root, parts, exact))
        return std::string();
    pending::CommitFor(exact);
    return exact;
}

namespace {

std::string ResolveNativePath(const LString& path) {
    std::string root, exact;
    std::vector<std::string> parts;
    if (!SpellNative(path, root, parts, exact))
        return std::string();
    // The usual case costs a single lstat and no folder reading.
    if (parts.empty() || LexistsNative(exact))
        return exact;

    // Resolve component by component, case-insensitively. When the folder
    // exists as written, so does every component before the last.
    std::string resolved = root;
    size_t first = 0;
    if (parts.size() > 1) {
        // Cuts the last component and its slash: "/a/b/c.txt" has 10 characters, less 5 and 1
        // leaves "/a/b".
        const std::string folder = exact.substr(0, exact.size() - parts.back().size() - 1);
        if (LexistsNative(folder)) {
            resolved = folder;
            first = parts.size() - 1;
        }
    }
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string candidate = resolved + "/" + parts[i];
        // The whole path was tried as written already.
        const bool isExact = i + 1 == parts.size() && candidate == exact;
        if (!isExact && LexistsNative(candidate)) {
            resolved = candidate;
            continue;
        }
        // A component that is not a folder cannot be listed: nothing found.
        std::string found;
        // If the disk holds "Data" where the path says "DATA", the walk goes on inside "Data".
        if (FindNoCase(resolved, parts[i], found)) {
            resolved += "/" + found;
            continue;
        }
        // From the first component that is not found, the rest is added as written, so a new file
        // gets its own spelling below the folders that do exist.
        for (size_t k = i; k < parts.size(); ++k)
            resolved += "/" + parts[k];
        break;
    }
    return resolved;
}

} // namespace

std::string NativePath(const LString& path) {
    std::string native = ResolveNativePath(path);
    // A file the program is still saving is put in place first.
    pending::CommitFor(native);
    return native;
}

bool FindEntryName(const LString& folder, const LString& name, LString& found) {
    // An empty folder means the current one.
    const std::string native = NativePath(folder.IsEmpty() ? LString(".") : folder);
    if (native.empty())
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        // A missing folder and a path leading through a file are reported alike, as a path not
        // found.
        if (errno == ENOENT || errno == ENOTDIR) {
            SetLastError(ErrorPathNotFound);
            return false;
        }
        return FailFromErrno(errno, native);
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ErrorPathNotFound);
        return false;
    }
    if (name.Contains('\0')) {
        SetLastError(ErrorInvalidName);
        return false;
    }
    const std::string nameUtf8 = CodePage::Current().ToUtf8(name.View());
    // A slash inside the name would carry the lookup out of the folder.
    if (name.IsEmpty() || nameUtf8.find('/') != std::string::npos) {
        SetLastError(ErrorFileNotFound);
        return false;
    }
    if (name == "." || name == ".." || LexistsNative(native + "/" + nameUtf8)) {
        found = name;
        return true;
    }
    std::string spelled;
    // Stays 0 when the folder could be read, which tells an absent name from an unreadable folder.
    int openError = 0;
    if (!FindNoCase(native, nameUtf8, spelled, &openError)) {
        if (openError)
            return FailFromErrno(openError, native);
        SetLastError(ErrorFileNotFound);
        return false;
    }
    found = LString(CodePage::Current().FromUtf8(spelled));
    return true;
}

LString FromNativePath(std::string_view native) {
    std::string bytes = CodePage::Current().FromUtf8(native);
    for (char& c : bytes)
        if (c == '/')
            c = '\\';
    return LString(bytes);
}

LString ExecutableFolder() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return CurrentFolder();
    // readlink writes no terminating zero, so the length has to come from its result.
    return ExtractFolder(FromNativePath(std::string_view(buffer, static_cast<size_t>(n))));
}

LString ExtractFolder(const LString& path) {
    const std::string_view p = path.View();
    const size_t slash = p.find_last_of('\\');
    if (slash == std::string_view::npos)
        return LString();
    if (slash == 0)
        return LString("\\");
    // The root of a drive keeps its backslash: "C:\A.TXT" gives "C:\", but "C:\D\A.TXT" gives
    // "C:\D".
    if (slash == 2 && IsDrivePath(p))
        return LString(p.substr(0, 3));
    return LString(p.substr(0, slash));
}

LString ExtractName(const LString& path) {
    const std::string_view p = path.View();
    const size_t slash = p.find_last_of('\\');
    // A path that ends in a backslash has an empty name.
    return slash == std::string_view::npos ? path : LString(p.substr(slash + 1));
}

LString WithoutExtension(const LString& path) {
    const std::string_view p = path.View();
    const size_t dot = p.find_last_of('.');
    const size_t slash = p.find_last_of('\\');
    // A dot before the last backslash belongs to a folder, so "D.1\FILE" stays whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path;
    return LString(p.substr(0, dot));
}

LString JoinPath(const LString& folder, const LString& name) {
    LString path = folder;
    // An empty folder adds no backslash, which would turn a relative name into a path from the
    // root.
    if (!path.IsEmpty() && path[path.Length()] != '\\')
        path += '\\';
    path += name;
    return path;
}

LString HomeFolder() {
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as not set.
    return home && *home ? FromNativePath(home) : LString();
}

LString TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return FromNativePath(tmp && *tmp ? tmp : "/tmp");
}

} // namespace platform
