#pragma once

#include "base/Errors.h"
#include "base/LString.h"
#include "project/EntryIndex.h"
#include "project/ProjectFile.h"

#include <vector>

// The quiet end of creating a new project whose Save As was cancelled.
class EProjectCancel : public Exception {
public:
    EProjectCancel();
};

// A project: the ordered entry lines of one site's files (see
// ProjectEntry.h) and its settings, loaded from and saved to a .zmp file.
// Paths are program paths; entry paths are stored exactly as they stand in
// the file, relative to the project folder where possible.
//
// Lookups are const but fill an internal index; a project belongs to one
// thread at a time.
class TProject {
public:
    // Opens the project file `fileName`, or creates a new project when it is
    // empty: the new project is named through the Save As dialog, and
    // EProjectCancel is raised when that is cancelled. Then the destination
    // is checked: a folder that cannot be entered is replaced by "SITE"
    // after a warning. Operating-system failures raise EDos. The project
    // folder is left current.
    explicit TProject(const LString& fileName);
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    // The folder used for a new project, and the destination reported
    // while no project is open.
    static void SetDefaultFolder(const LString& folder);
    static const LString& DefaultFolder();
    static void SetDefaultDestination(const LString& folder);
    static const LString& DefaultDestination();

    // ---------------------------------------------------------- the file

    // Writes the file safely (the old one becomes the .bak); a failure
    // raises EDos naming the file and leaves the old file in place.
    void SaveProject();
    void SaveIfModified();
    // Asks for a new name and folder and rewrites the entries relative to
    // the new folder; false when cancelled. The file is not written here.
    bool SaveProjectAs();

    void SetModified(bool modified);
    bool IsModified() const { return FModified; }
    // True when the project was created (not opened) by this object.
    bool IsCreatedNew() const { return FCreatedNew; }

    const LString& ProjectName() const { return FProjectName; }
    // The folder of the project file (absolute, no trailing "\").
    const LString& GetFolder() const { return FProjectFolder; }
    // The project file's full path.
    LString FilePath() const;

    // ------------------------------------------------------ the settings

    // The absolute destination folder, created when missing.
    LString GetDestFolder() const;
    // The destination folder without touching the disk.
    const LString& DestFolder() const { return FDestFolder; }
    // The destination as the user typed it (relative to the project folder
    // or absolute).
    const LString& Destination() const { return FData.destination; }
    // Creates the folder (relative to the project folder) and makes it the
    // destination; failures raise EDos and change nothing.
    void SetDestination(const LString& destination);
    // Raises an Exception with message 82 when the destination folder is the
    // project folder (compared on disk, see IsSameFolder).
    void CheckDestinationNotProjectFolder() const;

    const LString& Library() const { return FData.library; }
    void SetLibrary(const LString& library);
    // Line ends of compiled text files: 0 CR LF, 1 LF, 2 CR.
    int SaveStyle() const { return FData.saveStyle; }
    void SetSaveStyle(int style);

    // FTP connection records, kept as they are (fields split by byte 1).
    const std::vector<LString>& FtpConnections() const { return FData.ftpRecords; }
    void SetFtpConnections(std::vector<LString> records);

    // -------------------------------------------------------- the entries

    int EntryCount() const { return static_cast<int>(FData.entries.size()); }
    // Field 1 of entry i (0-based), and the whole line.
    LString EntryPath(int i) const;
    const LString& EntryLine(int i) const;

    // Some entry's source path equals `path` (without regard to case).
    bool Contains(const LString& path) const;
    // Some entry has the same base name and extension class, in any folder.
    bool ContainsName(const LString& path) const;
    // The line of the entry for `path`, else DefaultOutputName(path).
    LString FindEntry(const LString& path) const;

    // AddFileAs with the path's DefaultOutputName.
    bool AddFile(const LString& path);
    // False when ContainsName holds; else appends the path made relative to
    // the project folder with the output name. A non-empty output name that
    // is not safe (OutputName.h) raises the output-name error.
    bool AddFileAs(const LString& path, const LString& output);
    // Removes the first entry whose file has the base name and extension
    // class of `name`; nothing when none matches.
    void RemoveFile(const LString& name);
    // Removes the first entry whose line is exactly `line`; false when none is.
    bool RemoveEntry(const LString& line);
    // Gives the entry of `oldPath` the path `newPath` (stored as given),
    // keeping the rest of its line; a default output name follows the new
    // name. Adds `newPath` when no entry has `oldPath`. False when another
    // HTML-type entry already has the new base name.
    bool RenameFile(const LString& oldPath, const LString& newPath);
    // Replaces the first entry equal to `oldLine` (without regard to case);
    // a missing line is an assertion failure.
    void ReplaceEntry(const LString& oldLine, const LString& newLine);

    // Field 2 of the entry, else the path's DefaultOutputName.
    LString GetOutputName(const LString& path) const;
    // False when no entry has the path; an unsafe name raises as in AddFileAs.
    bool SetOutputName(const LString& path, const LString& output);
    LString GetStartModule(const LString& path) const;
    // Always true in a project created by this object.
    bool IsCompileAlways(const LString& path) const;
    bool IsCompileDisabled(const LString& path) const;
    void GetEditorState(const LString& path, bool& wordWrap, LString& position) const;
    // For the first entry whose path equals `path` exactly.
    void SetEditorState(const LString& path, bool wordWrap, const LString& position);
    std::vector<LString> GetRemark(const LString& line) const;
    void SetRemark(const LString& line, const std::vector<LString>& remark);
    // Field 1 of the first entry whose output name is exactly `output`.
    LString SourceForOutput(const LString& output) const;

    // Deletes every entry's output file (GetOutputName: an empty output name
    // stands for the default one) from the destination folder, so the next
    // make produces all again. Refuses with message 82 when the
    // destination is the project folder, and with the output-name error
    // when an output name would leave the destination folder (nothing is
    // deleted then). A file that is some entry's source, or the project
    // file, is never deleted; other failures are ignored.
    void CleanDestination();

private:
    void Load();
    void CheckDestinationOnOpen();
    // Index of the entry whose source equals `path`, -1 when none.
    int FindSourceIndex(const LString& path) const;
    const EntryIndex& Index() const;
    void EntriesChanged();
    void EntryAppended();

    LString FProjectName;
    bool FModified = false;
    LString FProjectFolder;
    LString FDestFolder;
    bool FCreatedNew = false;
    ProjectFileData FData;

    mutable EntryIndex FIndex;
    mutable bool FIndexValid = false;
};
