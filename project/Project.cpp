/*
 * Holds a project as ordered entry lines plus settings in FData and answers questions about a file
 * by finding its line and cutting fields out of it. Lookups by path, name or output use an index
 * that is rebuilt when needed, so code that changes a line or the list has to call EntriesChanged,
 * or EntryAppended after an append. Edits only mark the project modified; SaveProject writes them
 * to disk. Relative destinations are resolved by making the project folder current first, so the
 * process's current folder is shared state that these steps move around.
 */
#include "project/Project.h"

#include "base/CodePage.h"
#include "common/FileHelpers.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "platform/FileSystem.h"
#include "project/FolderIdentity.h"
#include "project/OutputName.h"
#include "project/ProjectEntry.h"

#include <set>
#include <string_view>
#include <utility>

namespace {

// Process-wide defaults, kept outside the class because they are needed while no project object
// exists. An empty defaultFolder makes the constructor start from the current folder.
LString defaultFolder;
LString defaultDestination;

// Restores the program's current folder when it goes out of scope.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : FSaved(platform::CurrentFolder()) {}
    ~CurrentFolderGuard() { platform::SetCurrentFolder(FSaved); }
    // A copy would restore the same folder a second time, perhaps after other code had moved on.
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    LString FSaved;
};

// Splits a file path at its last "\" into an absolute folder and a name; a
// name without folder lies in the current folder.
void SplitFilePath(const LString& path, LString& folder, LString& name) {
    // For "C:\site\a.zmp" the folder part is "C:\site" and the name "a.zmp". For "\a.zmp" the
    // slash is at 0, so the root "\" is passed on instead of an empty folder.
    const std::string_view p = path.View();
    const size_t slash = p.find_last_of('\\');
    if (slash == std::string_view::npos) {
        folder = platform::CurrentFolder();
        name = path;
        return;
    }
    folder =
        platform::AbsoluteProgramPath(slash == 0 ? LString("\\") : LString(p.substr(0, slash)));
    name = LString(p.substr(slash + 1));
}

using FileIdentity = std::pair<uint64_t, uint64_t>;

// Device and inode together identify a file however its path is spelled, so two names of one file
// compare equal. When the file cannot be examined the result is false and `identity` keeps its old
// value.
bool IdentityOf(const LString& path, FileIdentity& identity) {
    platform::FileInfo info;
    if (!platform::Stat(path, info))
        return false;
    identity = {info.device, info.inode};
    return true;
}

const char* const ProjectSource = "Project";

} // namespace

EProjectCancel::EProjectCancel()
    // "Прервано." in code page 1251.
    : Exception("\xCF\xF0\xE5\xF0\xE2\xE0\xED\xEE.") {}

// ------------------------------------------------------------------ opening

TProject::TProject(const LString& fileName) {
    // SetModified reports changes only and FModified starts as false, so the interface has to be
    // told the initial state directly.
    UserInterface().ProjectModifiedChanged(false);
    if (fileName.IsEmpty()) {
        // The folder must be known before the Save As dialog opens, since the dialog starts there
        // and SetDestination resolves "SITE" against it.
        FProjectFolder = platform::AbsoluteProgramPath(
            defaultFolder.IsEmpty() ? platform::CurrentFolder() : defaultFolder);
    } else {
        SplitFilePath(fileName, FProjectFolder, FProjectName);
    }
    SetCurrentDir(FProjectFolder);
    if (fileName.IsEmpty()) {
        SetDestination("SITE");
        SetLibrary("%default");
        if (!SaveProjectAs()) {
            // The settings above marked the project modified. No object survives the throw, so the
            // flag is cleared first to keep the interface from showing a modified project that
            // does not exist.
            SetModified(false);
            throw EProjectCancel();
        }
        // Set only after the dialog succeeded; from then on IsCompileAlways answers true for every
        // path.
        FCreatedNew = true;
    } else {
        Load();
    }
    // A loaded project has no FDestFolder yet, and a new one may have been given another folder in
    // the dialog than the one SetDestination used, so the destination is resolved here in both
    // cases.
    CheckDestinationOnOpen();
    // The check leaves the destination folder current when it could be entered, so the project
    // folder is made current again.
    SetCurrentDir(FProjectFolder);
}

void TProject::SetDefaultFolder(const LString& folder) {
    defaultFolder = folder;
}

const LString& TProject::DefaultFolder() {
    return defaultFolder;
}

void TProject::SetDefaultDestination(const LString& folder) {
    defaultDestination = folder;
}

const LString& TProject::DefaultDestination() {
    return defaultDestination;
}

// FData is assigned only after the whole text was parsed, so a parse error leaves it as it was.
// The index must be dropped because the entries are replaced.
void TProject::Load() {
    LString text;
    if (!platform::ReadWholeFile(FilePath(), text))
        throw EDos(FilePath());
    FData = ParseProjectText(text, FProjectName);
    EntriesChanged();
}

// A destination that cannot be entered is replaced by "SITE" in the project
// folder after a warning (6 when it is missing, else 91 with the reason).
void TProject::CheckDestinationOnOpen() {
    SetCurrentDir(FProjectFolder);
    // Entering the folder and reading the current folder back turns a relative destination into an
    // absolute one: "SITE" in "C:\work" gives "C:\work\SITE".
    if (platform::SetCurrentFolder(FData.destination)) {
        FDestFolder = platform::CurrentFolder();
        return;
    }
    // Read at once, before another system call can replace the error code.
    const int error = platform::LastError();
    if (error == platform::ErrorFileNotFound || error == platform::ErrorPathNotFound)
        WarningBox(6, FData.destination);
    else if (error == platform::ErrorDirectory)
        // A file of that name: the native path tells the user which one.
        WarningBox(91, platform::ErrorDescription(error) + ": " +
                           LString(CodePage::Current().FromUtf8(platform::NativePath(
                               platform::AbsoluteProgramPath(FData.destination)))));
    else
        WarningBox(91, platform::ErrorDescription(error) + ": " + FData.destination);
    // This also marks the project modified, so the replacement reaches the file with the next
    // save.
    SetDestination("SITE");
}

LString TProject::FilePath() const {
    // LString counts characters from 1, so the index Length() is the last one. A root folder such
    // as "C:\" already ends in "\" and must not get a second.
    if (FProjectFolder.IsEmpty() || FProjectFolder[FProjectFolder.Length()] == '\\')
        return FProjectFolder + FProjectName;
    return FProjectFolder + "\\" + FProjectName;
}

// ------------------------------------------------------------------- saving

void TProject::SaveProject() {
    // Without a name FilePath would give the folder, not a file.
    if (FProjectName.IsEmpty())
        AssertionFailure("ProjectName!=\"\"", ProjectSource, __LINE__);
    // A record after an empty one would not be read again.
    for (size_t n = 0; n < FData.ftpRecords.size(); ++n) {
        // The list in memory is cut as well, so that it matches what a reload would give: "a", "",
        // "b" becomes just "a".
        if (FData.ftpRecords[n].IsEmpty()) {
            FData.ftpRecords.resize(n);
            break;
        }
    }
    const LString text = FormatProjectText(FData);
    const LString path = FilePath();
    // A failed write throws before the flag is cleared, so the project still counts as modified
    // and can be saved again.
    if (!platform::WriteFileAtomic(path, text.View(), platform::Backup::Keep))
        throw EDos(path);
    SetModified(false);
}

void TProject::SaveIfModified() {
    if (FModified)
        SaveProject();
}

bool TProject::SaveProjectAs() {
    UiHost::SaveFileRequest request;
    request.filter = "Zimra Project (*.zmp)|*.zmp";
    request.defaultExtension = "ZMP";
    request.promptOverwrite = true;
    request.startFolder = FProjectFolder;
    if (FProjectName.IsEmpty()) {
        request.title = Mes(60);
    } else {
        request.title = FormatMes(61, FProjectName);
        request.proposedName = FProjectName;
    }
    const LString chosen = UserInterface().ChooseSaveFile(request);
    // Nothing has been changed yet, so cancelling needs no undo.
    if (chosen.IsEmpty())
        return false;

    LString newFolder, newName;
    SplitFilePath(chosen, newFolder, newName);
    // Work out every new line before changing anything.
    std::vector<LString> lines = FData.entries;
    // Old and new paths of the entries whose path text changes, collected so that open documents
    // are renamed only after the project has switched over.
    std::vector<std::pair<LString, LString>> renames;
    for (LString& line : lines) {
        const LString oldPath = EntryFieldOf(line, EntryField::Source);
        if (oldPath.IsEmpty())
            continue;
        // Paths are made absolute against the old folder, so FProjectFolder must not change before
        // this loop is done.
        const LString absolute = AbsolutePath(oldPath, FProjectFolder);
        if (absolute.Length() <= 2)
            continue;
        const LString newPath = RelativePath(absolute, newFolder);
        // Only field 1 is rewritten; the output name, flags, editor state and remark are copied as
        // they stand.
        line = newPath + "*" + EntryFieldsFrom(line, EntryField::Output);
        if (newPath != oldPath)
            renames.emplace_back(oldPath, newPath);
    }
    // Lines, folder and name belong together, because the new relative paths are right only for
    // the new folder.
    FData.entries = std::move(lines);
    FProjectFolder = newFolder;
    FProjectName = newName;
    EntriesChanged();
    // The index was invalidated above, so a lookup made during these calls already finds the new
    // paths.
    for (const auto& [oldPath, newPath] : renames)
        UserInterface().RenameDocuments(oldPath, newPath);
    SetModified(true);
    return true;
}

void TProject::SetModified(bool modified) {
    // Repeated edits reach the interface once, when the flag really changes.
    if (modified == FModified)
        return;
    FModified = modified;
    UserInterface().ProjectModifiedChanged(modified);
}

// ----------------------------------------------------------------- settings

LString TProject::GetDestFolder() const {
    // Done on every call, so a folder deleted since the last one is created again.
    MakePath(FDestFolder);
    return FDestFolder;
}

void TProject::SetDestination(const LString& destination) {
    LString folder;
    {
        // The inner block ends the guard's life before the members are set, and a throw inside it
        // also brings the caller's current folder back.
        CurrentFolderGuard guard;
        SetCurrentDir(FProjectFolder);
        if (!destination.IsEmpty())
            MakePath(destination);
        // The absolute folder it names, relative to the project folder.
        SetCurrentDir(destination);
        folder = platform::CurrentFolder();
    }
    // Both members are assigned after the steps that can fail, so an error leaves the old
    // destination whole.
    FData.destination = destination;
    FDestFolder = folder;
    SetModified(true);
}

void TProject::CheckDestinationNotProjectFolder() const {
    // GetDestFolder creates a missing folder first, so there is something on disk to compare.
    if (IsSameFolder(GetDestFolder(), FProjectFolder))
        throw Exception(Mes(82));
}

void TProject::SetLibrary(const LString& library) {
    FData.library = library;
    SetModified(true);
}

void TProject::SetSaveStyle(int style) {
    FData.saveStyle = style;
    SetModified(true);
}

void TProject::SetFtpConnections(std::vector<LString> records) {
    FData.ftpRecords = std::move(records);
    SetModified(true);
}

// ------------------------------------------------------------------ entries

const EntryIndex& TProject::Index() const {
    // Rebuilding waits for the next lookup, so a row of edits costs one rebuild. The index members
    // are mutable to allow this in const methods.
    if (!FIndexValid) {
        FIndex.Rebuild(FData.entries);
        FIndexValid = true;
    }
    return FIndex;
}

void TProject::EntriesChanged() {
    // Without this, lookups would return positions of lines that have moved, changed or gone.
    FIndexValid = false;
}

void TProject::EntryAppended() {
    // An append moves no other line, so a valid index just takes the new one at its position, 2
    // for a third entry. An invalid index is left for the full rebuild, which picks the line up
    // anyway.
    if (FIndexValid)
        FIndex.Add(FData.entries.back(), EntryCount() - 1);
}

int TProject::FindSourceIndex(const LString& path) const {
    return Index().FindSource(path);
}

LString TProject::EntryPath(int i) const {
    return EntryFieldOf(EntryLine(i), EntryField::Source);
}

// The reference points into the entry list and holds only until that list changes.
const LString& TProject::EntryLine(int i) const {
    if (i < 0 || i >= EntryCount())
        AssertionFailure("i>=0&&i<EntryCount()", ProjectSource, __LINE__);
    return FData.entries[static_cast<size_t>(i)];
}

bool TProject::Contains(const LString& path) const {
    return FindSourceIndex(path) >= 0;
}

bool TProject::ContainsName(const LString& path) const {
    return Index().FindName(path) >= 0;
}

LString TProject::FindEntry(const LString& path) const {
    const int i = FindSourceIndex(path);
    return i >= 0 ? EntryLine(i) : DefaultOutputName(path);
}

bool TProject::AddFile(const LString& path) {
    return AddFileAs(path, DefaultOutputName(path));
}

bool TProject::AddFileAs(const LString& path, const LString& output) {
    // The test ignores folders and treats HTML extensions as one class, so "index.htm" in the
    // project keeps "docs\index.html" out. It comes before the output check, so a duplicate
    // returns false even with a bad output name.
    if (ContainsName(path))
        return false;
    if (!output.IsEmpty())
        CheckOutputName(output, path);
    // The path is stored relative, but the output name was checked against the path as given.
    FData.entries.push_back(NewEntryLine(RelativePath(path, FProjectFolder), output));
    EntryAppended();
    SetModified(true);
    return true;
}

void TProject::RemoveFile(const LString& name) {
    // The folder of `name` is dropped, so the entry found may lie in a different one.
    const int i = Index().FindName(platform::ExtractName(name));
    if (i < 0)
        return;
    FData.entries.erase(FData.entries.begin() + i);
    EntriesChanged();
    SetModified(true);
}

bool TProject::RemoveEntry(const LString& line) {
    for (auto it = FData.entries.begin(); it != FData.entries.end(); ++it) {
        if (*it == line) {
            // Erasing invalidates the iterator, so the loop must not go on after it.
            FData.entries.erase(it);
            EntriesChanged();
            SetModified(true);
            return true;
        }
    }
    return false;
}

bool TProject::RenameFile(const LString& oldPath, const LString& newPath) {
    // Renaming "a.htm" to "a.html" makes ContainsName find the entry itself, as both extensions
    // are one class; the base name comparison lets that rename through. Renaming "a.htm" to
    // "b.htm" while "b.html" exists is refused.
    if (ContainsName(newPath) && IsHTMLFile(platform::ExtractName(oldPath)) &&
        IsHTMLFile(platform::ExtractName(newPath)) &&
        !EqualNoCase(BaseName(oldPath).View(), BaseName(newPath).View()))
        return false;
    const int i = FindSourceIndex(oldPath);
    if (i < 0)
        return AddFile(newPath);
    LString& line = FData.entries[static_cast<size_t>(i)];
    LString output = EntryFieldOf(line, EntryField::Output);
    // An output name equal to the old default was not chosen specially, so it follows the file;
    // any other name is kept.
    if (EqualNoCase(output.View(), DefaultOutputName(oldPath).View()))
        output = DefaultOutputName(newPath);
    line = newPath + "*" + output + "*" + EntryFieldsFrom(line, EntryField::StartModule);
    EntriesChanged();
    SetModified(true);
    return true;
}

void TProject::ReplaceEntry(const LString& oldLine, const LString& newLine) {
    for (LString& line : FData.entries) {
        if (EqualNoCase(line.View(), oldLine.View())) {
            // `oldLine` may refer to this very line, as EntryLine hands out references, so it is
            // not read after the assignment.
            line = newLine;
            EntriesChanged();
            SetModified(true);
            return;
        }
    }
    AssertionFailure("i>=0", ProjectSource, __LINE__);
}

LString TProject::GetOutputName(const LString& path) const {
    const int i = FindSourceIndex(path);
    if (i >= 0) {
        LString output = EntryFieldOf(EntryLine(i), EntryField::Output);
        if (!output.IsEmpty())
            return output;
    }
    return DefaultOutputName(path);
}

bool TProject::SetOutputName(const LString& path, const LString& output) {
    const int i = FindSourceIndex(path);
    if (i < 0)
        return false;
    // Checked before the line is touched, so an error leaves the entry unchanged. An empty name
    // passes and stands for the default.
    if (!output.IsEmpty())
        CheckOutputName(output, path);
    LString& line = FData.entries[static_cast<size_t>(i)];
    line = WithOutputName(line, output);
    EntriesChanged();
    SetModified(true);
    return true;
}

LString TProject::GetStartModule(const LString& path) const {
    const int i = FindSourceIndex(path);
    return i >= 0 ? EntryFieldOf(EntryLine(i), EntryField::StartModule) : LString();
}

bool TProject::IsCompileAlways(const LString& path) const {
    // The flag is never cleared, so this holds for the object's whole life, also after saving.
    if (FCreatedNew)
        return true;
    const int i = FindSourceIndex(path);
    return i >= 0 && IsFlagSet(EntryFieldOf(EntryLine(i), EntryField::CompileAlways));
}

bool TProject::IsCompileDisabled(const LString& path) const {
    const int i = FindSourceIndex(path);
    return i >= 0 && IsFlagSet(EntryFieldOf(EntryLine(i), EntryField::CompileDisabled));
}

void TProject::GetEditorState(const LString& path, bool& wordWrap, LString& position) const {
    const int i = FindSourceIndex(path);
    if (i < 0) {
        wordWrap = false;
        position = LString();
        return;
    }
    const LString& line = EntryLine(i);
    wordWrap = IsFlagSet(EntryFieldOf(line, EntryField::WordWrap));
    position = EntryFieldOf(line, EntryField::EditorPos);
}

void TProject::SetEditorState(const LString& path, bool wordWrap, const LString& position) {
    // When no path matches, nothing changes and the project is not marked modified.
    for (LString& line : FData.entries) {
        if (EntryFieldOf(line, EntryField::Source) == path) {
            line = WithEditorState(line, wordWrap, position);
            EntriesChanged();
            SetModified(true);
            return;
        }
    }
}

std::vector<LString> TProject::GetRemark(const LString& line) const {
    return RemarkOf(line);
}

void TProject::SetRemark(const LString& line, const std::vector<LString>& remark) {
    // The line itself is the key, so the caller needs its current text; one that is out of date
    // ends in ReplaceEntry's assertion.
    ReplaceEntry(line, WithRemark(line, remark));
}

LString TProject::SourceForOutput(const LString& output) const {
    const int i = Index().FindOutput(output);
    return i >= 0 ? EntryPath(i) : LString();
}

// ---------------------------------------------------------------- cleaning

void TProject::CleanDestination() {
    // Works in three passes: check all output paths, collect the files to keep, then delete. An
    // error in the first pass therefore leaves the disk untouched.
    CheckDestinationNotProjectFolder();
    std::vector<LString> outputs;
    outputs.reserve(FData.entries.size());
    const platform::FolderLinks links(FDestFolder);
    for (const LString& line : FData.entries) {
        const LString source = EntryFieldOf(line, EntryField::Source);
        // An empty output name means the default one, which Make writes.
        LString output = EntryFieldOf(line, EntryField::Output);
        if (output.IsEmpty())
            output = DefaultOutputName(source);
        if (output.IsEmpty())
            continue;
        outputs.push_back(OutputFilePath(FDestFolder, output, source));
        CheckNoLinkOutside(links, outputs.back(), output, source);
    }
    // Files that must survive even where an output name points at them.
    std::set<FileIdentity> kept;
    // Reused as a buffer, and read only after IdentityOf returned true.
    FileIdentity identity;
    for (const LString& line : FData.entries) {
        const LString source = EntryFieldOf(line, EntryField::Source);
        if (!source.IsEmpty() && IdentityOf(EntryFilePath(source, FProjectFolder), identity))
            kept.insert(identity);
    }
    // The backup is listed as well, because SaveProject keeps the previous project file under that
    // name.
    for (const LString& own : {FilePath(), FilePath() + ".bak"})
        if (IdentityOf(own, identity))
            kept.insert(identity);

    for (const LString& path : outputs) {
        // Comparing identities also protects a source reached through another spelling or a hard
        // link. When two entries share an output, the second finds no file and is skipped.
        if (IdentityOf(path, identity) && kept.count(identity) == 0)
            platform::DeleteFile(path);
    }
}
