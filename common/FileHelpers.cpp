/*
 * Puts thin wrappers around the platform's file, folder and process calls, most of which turn a
 * failed call into an EDos exception that names what the caller passed in. Control runs straight
 * through: call the platform, test the result, throw or return. The helpers at the top prepare the
 * texts for those exceptions and convert between program text and the UTF-8 strings that processes
 * take. Both ways of starting a process meet in Start, and the process object it returns goes on
 * to the caller, to be waited for or detached. Opening a document reports its failure in an error
 * box instead of throwing.
 */
#include "common/FileHelpers.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/MessageBoxes.h"
#include "common/UiHost.h"

#include <string>

namespace {

// EDos takes one text, so an operation on two paths reports them joined: "a" and "b" give "a ->
// b".
LString TwoPaths(const LString& from, const LString& to) {
    return from + " -> " + to;
}

// An open file carries its native name, which is turned back into a program path so that errors
// from the file overloads read like those from the path overloads.
LString NameOf(const platform::File& file) {
    return platform::FromNativePath(file.NativeName());
}

// Program text is in the current code page, while the argument list of a process holds UTF-8, so
// text crosses here on its way out and in FromNative on its way back.
std::string ToNative(const LString& text) {
    return CodePage::Current().ToUtf8(text.View());
}

LString FromNative(const std::string& text) {
    return LString(CodePage::Current().FromUtf8(text));
}

// Shared last step of StartProcess and StartProgram. `shownName` is used when there is no program
// at all; once there is one, a failed start names argv[0] instead.
platform::Process Start(const std::vector<std::string>& argv, const LString& folder,
                        const LString& outputFile, const LString& shownName) {
    // Has to come first, because the error path below reads argv[0]. A command line that splits
    // into no arguments ends here.
    if (argv.empty())
        throw EDos(platform::ErrorFileNotFound, shownName);
    platform::ProcessOptions options;
    options.folder = folder;
    options.outputFile = outputFile;
    platform::Process process;
    if (!process.Start(argv, options))
        throw EDos(FromNative(argv[0]));
    return process;
}

} // namespace

platform::File OpenFileForReading(const LString& path) {
    platform::File file;
    if (!file.OpenForReading(path))
        throw EDos(path);
    return file;
}

LString GetCurrentDir() {
    return platform::CurrentFolder();
}

void SetCurrentDir(const LString& folder) {
    if (!platform::SetCurrentFolder(folder))
        throw EDos(folder);
}

// Pass the same `local` value here and to SetFileDate when a date is read and written back, or it
// shifts by the local time offset.
long double GetFileDate(const LString& path, bool local) {
    platform::FileInfo info;
    if (!platform::Stat(path, info))
        throw EDos(path);
    return platform::ToDayNumber(info.writeTime, local);
}

long double GetFileDate(const platform::File& file, bool local) {
    platform::FileTime time;
    if (!platform::GetWriteTime(file.Fd(), time))
        throw EDos(NameOf(file));
    return platform::ToDayNumber(time, local);
}

void SetFileDate(const LString& path, long double date, bool local) {
    if (!platform::SetWriteTime(path, platform::FromDayNumber(date, local)))
        throw EDos(path);
}

void SetFileDate(const platform::File& file, long double date, bool local) {
    if (!platform::SetWriteTime(file.Fd(), platform::FromDayNumber(date, local)))
        throw EDos(NameOf(file));
}

// Tells two kinds of "no" apart: a zero error means the path is simply absent, any other value
// means the question could not be answered and is raised.
bool FileExists(const LString& path) {
    int error = 0;
    if (platform::Exists(path, &error))
        return true;
    if (error != 0)
        throw EDos(error, path);
    return false;
}

int64_t GetFileSize(const LString& path) {
    platform::FileInfo info;
    if (!platform::Stat(path, info))
        throw EDos(path);
    return info.size;
}

LString GetTempDir() {
    return platform::TempFolder();
}

// The file stays on disk after the return, so the caller has to delete it.
LString CreateTempFile(const LString& prefix) {
    LString path;
    if (!platform::MakeTempFile(GetTempDir(), prefix, path))
        throw EDos(GetTempDir() + "\\" + prefix);
    return path;
}

// Borrows the random name of a freshly created file, removes that file and returns a name only;
// the caller creates the file itself.
LString TempFileName(const LString& prefix, const LString& extension) {
    const LString path = CreateTempFile(prefix);
    DeleteFileIfExists(path);
    // LString counts characters from 1, so the empty test must precede extension[1]. "txt" becomes
    // ".txt", ".txt" is kept, and an empty extension leaves the name without one.
    const LString ext = extension.IsEmpty() || extension[1] == '.' ? extension : "." + extension;
    return platform::WithoutExtension(path) + ext;
}

void MoveFileTo(const LString& from, const LString& to) {
    if (!platform::MoveFile(from, to))
        throw EDos(TwoPaths(from, to));
}

// Moves first and looks for the source only after a failure, so the usual case costs one call.
void MoveFileIfExists(const LString& from, const LString& to) {
    if (platform::MoveFile(from, to))
        return;
    // Saved before FileExists, whose own platform call may replace the last error; the exception
    // must report why the move failed.
    const int code = platform::LastError();
    if (!FileExists(from))
        return;
    throw EDos(code, TwoPaths(from, to));
}

void CopyFileTo(const LString& from, const LString& to, bool overwrite) {
    if (!platform::CopyFile(from, to, overwrite))
        throw EDos(TwoPaths(from, to));
}

void DeleteFileIfExists(const LString& path) {
    if (!platform::DeleteFile(path))
        throw EDos(path);
}

void DeleteFolderTree(const LString& folder) {
    if (!platform::DeleteTree(folder))
        throw EDos(folder);
}

void MakeFolder(const LString& folder) {
    if (!platform::CreateFolder(folder))
        throw EDos(folder);
}

void MakePath(const LString& path) {
    // On Windows "C:" without a backslash means the current folder of that drive, not its root.
    // The exception still shows the path as it was given.
    const LString folder = path.Length() == 2 && path[2] == ':' ? path + "\\" : path;
    if (!platform::CreatePath(folder))
        throw EDos(path);
}

// The view counts from 0, unlike LString. A bare root is not enough: "C:\" has three characters
// and gives false, "C:\a" has four and gives true, and "\" alone gives false.
bool IsAbsolutePath(const LString& path) {
    const std::string_view p = path.View();
    if (p.size() > 3 && p[1] == ':' && p[2] == '\\')
        return true;
    return p.size() > 1 && p[0] == '\\';
}

LString LastPathComponent(const LString& path) {
    return platform::ExtractName(path);
}

std::vector<LString> ListFileNames(const LString& pattern) {
    LString folder = platform::ExtractFolder(pattern);
    // A mask without a folder, such as "*.txt", searches the current folder.
    if (folder.IsEmpty())
        folder = ".";
    std::vector<LString> names = platform::ListNames(folder, platform::ExtractName(pattern));
    // Read directly after the listing, since an empty list alone does not tell "no match" from a
    // failed search.
    const int error = platform::LastError();
    if (error != 0 && error != platform::ErrorFileNotFound && error != platform::ErrorPathNotFound)
        throw EDos(error, pattern);
    return names;
}

void OpenWithAssociatedProgram(const LString& target, const LString& folder) {
    int error = 0;
    if (!UserInterface().OpenWithAssociatedProgram(target, folder, error))
        ErrorBox(52, target, LString(error));
}

LString BrowseForFolder(const LString& title, const LString& start) {
    return UserInterface().BrowseForFolder(title, start);
}

platform::Process StartProcess(const LString& commandLine, const LString& folder,
                               const LString& outputFile) {
    // The text is converted before it is split, so the arguments are already UTF-8 when they reach
    // Start.
    return Start(platform::SplitCommandLine(ToNative(commandLine)), folder, outputFile,
                 commandLine);
}

platform::Process StartProgram(const LString& program, const LString& arguments,
                               const LString& folder, const LString& outputFile) {
    if (program.IsEmpty())
        throw EDos(platform::ErrorFileNotFound, program);
    // A program path goes through the file-system edge; a bare name is
    // looked up on PATH.
    const std::string executable =
        program.Contains('\\') ? platform::NativePath(program) : ToNative(program);
    // A program that converts to an empty native name is refused before it can become argv[0].
    if (executable.empty())
        throw EDos(program);
    std::vector<std::string> argv = platform::SplitCommandLine(ToNative(arguments));
    // The program goes in front unsplit, so "C:\My Tools\x.exe" remains one argument although it
    // holds a blank; only `arguments` is split.
    argv.insert(argv.begin(), executable);
    return Start(argv, folder, outputFile, program);
}

void StartProcessDetached(const LString& commandLine, const LString& folder) {
    // Detach is called on the temporary process object before that object is destroyed at the end
    // of the statement.
    StartProcess(commandLine, folder).Detach();
}

// A non-zero exit code is returned like any other and is not an error here; EDos is raised only
// when the waiting itself fails.
int WaitForProcess(platform::Process& process, const std::function<void()>& poll) {
    int exitCode = 0;
    if (!process.Wait(exitCode, poll))
        throw EDos();
    return exitCode;
}
