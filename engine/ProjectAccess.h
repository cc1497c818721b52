#pragma once

#include "base/LString.h"

// What the engine asks of the open project and of the compile running. The
// project layer installs its implementation; without one the engine sees
// NoProject.
class ProjectAccess {
public:
    virtual ~ProjectAccess() = default;

    // The project folder (GetFolder).
    virtual LString Folder() = 0;
    // The destination folder, created when missing (GetDestFolder).
    virtual LString DestFolder() = 0;
    // The number of entries and entry `index` (0-based) as a whole line; 0
    // entries when no project is open.
    virtual int EntryCount() = 0;
    virtual LString EntryLine(int index) = 0;
    // The output name of a source path (GetOutputName).
    virtual LString OutputName(const LString& sourcePath) = 0;
    // The source path of the file being compiled, "" outside a compile.
    virtual LString CurrentSource() = 0;
    // The line-end style of written files: 1 LF, 2 CR, anything else CR LF.
    virtual int SaveStyle() = 0;
};

// The answers when no project is open: the program's current folder as
// project folder (unless a folder is set, as the headless commands do for
// a single file), a default destination (the system's temporary folder
// unless set), no entries, output names by the default rule, and the
// configuration's SaveStyle (unless one is set).
class NoProject : public ProjectAccess {
public:
    LString Folder() override;
    LString DestFolder() override;
    int EntryCount() override { return 0; }
    LString EntryLine(int) override { return LString(); }
    LString OutputName(const LString& sourcePath) override;
    LString CurrentSource() override { return FCurrentSource; }
    int SaveStyle() override;

    void SetDefaultDestination(const LString& folder) { FDefaultDestination = folder; }
    void SetCurrentSource(const LString& path) { FCurrentSource = path; }
    // An empty folder restores the current folder; a negative style the
    // configuration's.
    void SetFolder(const LString& folder) { FFolder = folder; }
    void SetSaveStyle(int style) { FSaveStyle = style; }

private:
    LString FFolder;
    LString FDefaultDestination;
    LString FCurrentSource;
    int FSaveStyle = -1;
};

namespace Engine {

// The installed project access, or the program's NoProject.
ProjectAccess& Project();
// Installs `project` (not owned); null restores NoProject.
void SetProjectAccess(ProjectAccess* project);
// The NoProject used while none is installed.
NoProject& NoProjectAccess();

} // namespace Engine
