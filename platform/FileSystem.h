#pragma once

// The file-system edge: the only code that calls the operating system with a
// path. Program paths are Windows-form paths in the program's code page
// (`\` separators; `X:\...` is a drive path, resolved only through the drive
// map; a path starting with `\` is an absolute POSIX path). This module turns
// them into native UTF-8 paths, resolving names that do not exist as written
// case-insensitively, and keeps the program's own current folder.
//
// Functions report failure by returning false (or -1) and setting the
// thread's last error, in Windows numbering (see SystemError below).

#include "base/LString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- errors

// The Windows error numbers that the program's logic tests.
enum SystemError {
    ErrorSuccess = 0,
    ErrorFileNotFound = 2,
    ErrorPathNotFound = 3,
    ErrorTooManyOpenFiles = 4,
    ErrorAccessDenied = 5,
    ErrorInvalidHandle = 6,
    ErrorNotEnoughMemory = 8,
    ErrorInvalidData = 13,
    ErrorNotSameDevice = 17,
    ErrorWriteFault = 29,
    ErrorReadFault = 30,
    ErrorGenFailure = 31,
    ErrorSharingViolation = 32,
    ErrorHandleEof = 38,
    ErrorFileExists = 80,
    ErrorInvalidParameter = 87,
    ErrorBrokenPipe = 109,
    ErrorDiskFull = 112,
    ErrorInvalidName = 123,
    ErrorDirNotEmpty = 145,
    ErrorBusy = 170,
    ErrorAlreadyExists = 183,
    ErrorFilenameTooLong = 206,
    ErrorBadFileType = 222, // not a regular file: a pipe, a device, a socket
    ErrorDirectory = 267,   // a file name was given where a folder is needed, or the other way
};

// Last error of the calling thread.
int LastError();
void SetLastError(int code);
// Maps an errno value to the Windows number. ENOENT becomes 3 when
// `nativePath`'s parent folder is missing, else 2.
int MapErrno(int err, const std::string& nativePath = std::string());
// Sets the last error from errno (see MapErrno) and returns false.
bool FailFromErrno(int err, const std::string& nativePath = std::string());
// The system's text for the error, " (", the number, ")".
LString ErrorDescription(int code);
inline LString LastErrorDescription() {
    return ErrorDescription(LastError());
}

// ------------------------------------------------------- paths and folders

// The program's current folder (a program path, no trailing `\` except for a
// root). Starts as the process's working folder; chdir is never called.
LString CurrentFolder();
// The folder the process was started in (its working folder, which the
// program never changes).
LString StartingFolder();
// Makes `folder` current. The empty text does nothing. A missing folder or a
// file fails with the last error set.
bool SetCurrentFolder(const LString& folder);

// Drive letters resolve only through this map (letter, native root).
void SetDriveMap(std::vector<std::pair<char, std::string>> map);

// True for `X:\...` and for paths beginning with `\`.
bool IsAbsoluteProgramPath(const LString& path);
// A program path made absolute against the current folder; `.` and `..`
// components are resolved textually.
LString AbsoluteProgramPath(const LString& path);
// The native (UTF-8, `/`) path for a program path. Components that do not
// exist as written are looked up case-insensitively; missing ones are kept as
// given. Returns the empty string for an unmapped drive (last error 3) and
// for a path holding byte 0 (last error 123), which no system call could
// take as written.
std::string NativePath(const LString& path);
// A native path converted to a program path (`/` becomes `\`, UTF-8 becomes
// the code page, characters outside it become `?`).
LString FromNativePath(std::string_view native);

// While an object of this class lives, a name that does not exist as
// written is looked up in one listing per folder instead of reading the
// folder each time. The listings follow this edge's own creates, renames and
// deletes, and a folder is read again when its change time shows that
// another program changed it. A run that writes many new files into one
// folder (a compile) holds one, so its lookups do not grow with the folder.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};

// The entry of `folder` called `name` (one component) as the file system
// spells it: the exact spelling when it exists, else the first entry in the
// program's order that equals it without regard to case. False with the last
// error 2 when there is none, 3 when the folder is missing, another code for
// other failures.
bool FindEntryName(const LString& folder, const LString& name, LString& found);

// Folder of the running executable, as a program path.
LString ExecutableFolder();
// Folder and name parts of a program path.
LString ExtractFolder(const LString& path); // without trailing `\` (root keeps it)
LString ExtractName(const LString& path);   // text after the last `\`
// `path` without the extension of its last component (from its last `.`).
LString WithoutExtension(const LString& path);
// `name` in `folder`: one `\` between them (none added after a closing one);
// an empty folder gives the name alone.
LString JoinPath(const LString& folder, const LString& name);

// ------------------------------------------------------------ open files

// How an open treats an existing or missing file.
enum class Creation {
    OpenOrCreate,     // A
    CreateNew,        // N: fails when it exists
    OpenExisting,     // R
    TruncateExisting, // T: must exist
    CreateOrTruncate, // W
};
enum Access { AccessRead = 1, AccessWrite = 2 };
// What other opens of the same file are allowed (Windows sharing rules,
// enforced among the opens of this process).
enum Share { ShareNone = 0, ShareRead = 1, ShareWrite = 2, ShareDelete = 4 };

// An open file descriptor, closed on destruction.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Never waits for the other end of a pipe. A folder fails with 5; a
    // pipe, device or socket opened for reading only fails with 222 (what
    // is read must be a regular file).
    bool Open(const LString& path, Creation creation, int access, int share);
    // Existing file, read access, shared for reading and writing.
    bool OpenForReading(const LString& path) {
        return Open(path, Creation::OpenExisting, AccessRead, ShareRead | ShareWrite);
    }
    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    const std::string& NativeName() const { return FNative; }

    // Bytes read (0 at the end), -1 on error.
    long Read(void* buffer, size_t count);
    bool Write(const void* data, size_t count);
    bool Seek(int64_t offset);
    int64_t Position() const;
    int64_t Size() const;
    // Closes; a failed close is reported.
    bool Close();

private:
    void Release() noexcept;

    int FFd = -1;
    std::string FNative;
    uint64_t FShareKey[2] = {0, 0};
    int FShareId = 0;
};

// Loops over short writes; false with the last error set on failure.
bool WriteAll(int fd, const void* data, size_t count);
// Reads until `count` bytes or the end of the file; bytes read, -1 on error.
long ReadFull(int fd, void* buffer, size_t count);

// Records of the table files on an open file descriptor: a 16-bit
// little-endian length, then the bytes.
// WriteRecord: 0 on success, non-zero on a failed or short write, or when the
// text is too long for its 16-bit length.
int WriteRecord(int fd, const LString& text);
// ReadRecord: 0 success, -1 end of file, 2 only one length byte, 1 read
// error or short read (`text` then holds the bytes actually read).
int ReadRecord(int fd, LString& text);

// ------------------------------------------------------------- whole files

bool ReadWholeFile(const LString& path, LString& contents);

enum class Backup {
    None, // no backup is made or touched
    Keep, // path + ".bak" receives the old complete file (an older .bak is replaced)
};

// The safe way to write a user file (SaveQueue.h saves many in batches): the
// bytes go to a temporary file in the same folder, which is synced and closed
// (each checked), the backup is made from the old file, the temporary file is
// renamed over the name and the folder is synced. A failure at any step
// leaves the old file under the name (and removes the temporary file); the
// last error tells why.
struct FileInfo;
// With `written`, that receives what the name leads to after the save (the
// new file's identity, size and last-write time).
bool WriteFileAtomic(const LString& path, std::string_view data, Backup backup = Backup::None,
                     FileInfo* written = nullptr);

// ------------------------------------------------------- file information

struct FileTime {
    int64_t seconds = 0;     // since 1970-01-01 UTC
    int32_t nanoseconds = 0; // 0..999999999
    friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

struct FileInfo {
    bool isFolder = false;
    bool isRegular = false; // a plain file (not a folder, device, pipe or socket)
    int64_t size = 0;
    FileTime writeTime;
    // Identity of the file system object (symbolic links followed).
    uint64_t device = 0;
    uint64_t inode = 0;
};

// False with last error 2 or 3 when the path does not exist.
bool Stat(const LString& path, FileInfo& info);
// The same for an open file.
bool Stat(const File& file, FileInfo& info);
// False when the file is not found (errors 2 and 3); other failures also
// return false but leave `error` set to their code (0 when it was not found).
bool Exists(const LString& path, int* error = nullptr);
bool IsFolder(const LString& path);
bool SetWriteTime(const LString& path, FileTime time);
bool SetWriteTime(int fd, FileTime time);
bool GetWriteTime(int fd, FileTime& time);
FileTime Now();

// Day numbers count days from 1899-12-30 with the time of day as fraction;
// `local` adds the local UTC offset of that moment.
long double ToDayNumber(FileTime time, bool local);
FileTime FromDayNumber(long double days, bool local);
// Broken-down UTC or local time.
struct DateTime {
    int year, month, day, hour, minute, second;
};
DateTime ToDateTime(FileTime time, bool local);

// -------------------------------------------------------------- operations

// Moves without replacing an existing target (fails with 80). A file moves
// to another file system by copy and delete; a folder cannot (17).
bool MoveFile(const LString& from, const LString& to);
// Moves, replacing the target; a read-only target refuses (5).
bool ReplaceFile(const LString& from, const LString& to);
// Copies the bytes and the last-write time; without `overwrite` an existing
// target fails (80), with it a read-only target fails (5). The copy is
// written safely (temporary file and rename).
bool CopyFile(const LString& from, const LString& to, bool overwrite);
// Deletes a file; an absent file is success. Fails with 32 while the file is
// open here without delete sharing.
bool DeleteFile(const LString& path);
// Deletes every file and sub-folder, then the folder; a missing folder is
// success.
bool DeleteTree(const LString& folder);
bool CreateFolder(const LString& folder);
// Creates every missing level of the path.
bool CreatePath(const LString& folder);
// Removes an empty folder (fails with 145 when it is not empty, 170 when it
// is in use).
bool RemoveFolder(const LString& folder);
// Adds the owner's write permission (the Windows "clear attributes").
bool ClearReadOnly(const LString& path);
// Whether a safe save of `path` is allowed: its folder takes new files (not
// a read-only file system, write permission) and the file, when it exists,
// is not read-only.
bool CanSaveFile(const LString& path);

struct ListOptions {
    bool files = true;
    bool folders = false;
};
// Names in `folder` matching the DOS mask, sorted by the program comparator.
// A name without "." also matches as if it ended with one, so "*.*" lists
// every name and "*." the names without an extension. A missing folder gives
// an empty list with the last error 3; the last error is 0 after a listing.
std::vector<LString> ListNames(const LString& folder, const LString& mask,
                               ListOptions options = ListOptions());

// DOS wildcard match, case-insensitive by the code page: `?` matches one
// character or nothing at the end, `*` any run.
bool MatchMask(const LString& mask, const LString& name);

// The system's temporary folder (program path).
LString TempFolder();
// Creates a new empty file `folder\prefix` + random text; returns its path.
bool MakeTempFile(const LString& folder, const LString& prefix, LString& path);

// Removes the temporary files that safe saves leave beside their names when
// the process dies before putting them in place ("." + name + "." + eight
// letters or digits + ".tmp"), when they are regular files whose status
// last changed before `before` (a copy's write time is its source's, so it
// cannot tell). Other names and younger files stay; a missing folder is no
// failure. False with the last error set when a removal failed.
bool RemoveStaleTemporaries(const LString& folder, FileTime before);

// Looks along `path`, a path below `folder`, for a symbolic link whose
// target (every link resolved) lies outside `folder`; a link that cannot be
// resolved counts as outside. True when there is one: `link` is its native
// path and `target` the native path it leads to, both in the code page
// (`target` empty when unresolved). Components that do not exist end the search.
bool FindLinkOutside(const LString& folder, const LString& path, LString& link, LString& target);

// FindLinkOutside for many paths below one folder, which is resolved once.
class FolderLinks {
public:
    explicit FolderLinks(const LString& folder);
    bool FindOutside(const LString& path, LString& link, LString& target) const;

private:
    std::string FNative; // the folder, empty when it does not exist
    std::string FReal;   // with every link resolved
    size_t FDepth = 0;   // its number of components
};

// Folders by purpose (XDG), empty when unknown.
LString HomeFolder();

} // namespace platform
