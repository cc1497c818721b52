#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <cstdint>
#include <functional>
#include <vector>

// File and process helpers over the file-system edge. Paths are program
// paths; every failure raises EDos with the path, or "old -> new" for the
// operations on two paths. Date-times are day numbers counted from
// 1899-12-30, the time of day as fraction.

// An existing file opened for reading, shared for reading and writing.
platform::File OpenFileForReading(const LString& path);

// The program's current folder; setting the empty text does nothing.
LString GetCurrentDir();
void SetCurrentDir(const LString& folder);

// Last-write times, optionally converted to and from local time.
long double GetFileDate(const LString& path, bool local = false);
long double GetFileDate(const platform::File& file, bool local = false);
void SetFileDate(const LString& path, long double date, bool local = false);
void SetFileDate(const platform::File& file, long double date, bool local = false);

// False when the file or its folder is not found; other failures raise.
bool FileExists(const LString& path);
int64_t GetFileSize(const LString& path);

// The system's temporary folder; a new empty file there named `prefix` and
// random characters; and such a name with `extension` instead (the file is
// created and deleted again).
LString GetTempDir();
LString CreateTempFile(const LString& prefix);
LString TempFileName(const LString& prefix, const LString& extension);

// A move never replaces an existing target. The second form does nothing
// when the source is missing.
void MoveFileTo(const LString& from, const LString& to);
void MoveFileIfExists(const LString& from, const LString& to);
void CopyFileTo(const LString& from, const LString& to, bool overwrite);
// Nothing when the file is absent; its attributes are cleared first.
void DeleteFileIfExists(const LString& path);
// Every file and sub-folder, then the folder; a missing folder is no error.
void DeleteFolderTree(const LString& folder);
// One folder; or every missing level of a path ("X:" alone is "X:\").
void MakeFolder(const LString& folder);
void MakePath(const LString& path);

// True for "X:\" followed by a name and for POSIX paths ("\" and a name).
bool IsAbsolutePath(const LString& path);
// The text after the last "\" (all of it when there is none).
LString LastPathComponent(const LString& path);
// The files matching the mask of `pattern` (folder\mask, or a mask in the
// current folder), in the program's order; a missing folder gives none.
std::vector<LString> ListFileNames(const LString& pattern);

// Opens a file or URL with the desktop's associated program, in `folder`;
// a failure shows ErrorBox of message 52 with the target and the number.
void OpenWithAssociatedProgram(const LString& target, const LString& folder);
// A folder picker; "" when cancelled.
LString BrowseForFolder(const LString& title, const LString& start = LString());

// Starts a native command line (split without a shell; the first argument is
// the program) in `folder` (empty: the current folder), with standard output
// into `outputFile` when given.
platform::Process StartProcess(const LString& commandLine, const LString& folder = LString(),
                               const LString& outputFile = LString());
// The same with the program given apart (a program path, or a bare name
// looked up on PATH), so its path may hold blanks.
platform::Process StartProgram(const LString& program, const LString& arguments,
                               const LString& folder = LString(),
                               const LString& outputFile = LString());
// Starts and lets go at once.
void StartProcessDetached(const LString& commandLine, const LString& folder = LString());
// Waits for the end and gives the exit code; `poll` runs about every 20 ms
// meanwhile (the desktop keeps its window alive with it).
int WaitForProcess(platform::Process& process, const std::function<void()>& poll = {});
