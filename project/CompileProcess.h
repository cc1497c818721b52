#pragma once

#include "base/LString.h"
#include "common/UiHost.h"
#include "platform/FileSystem.h"
#include "project/CompileKind.h"
#include "project/CompileProgress.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// The compile process: turns the entries of the open project into the site
// in its destination folder. Macro sources are page-compiled, modules with a
// %COMPILE label write a file of their own, HTML, CSS and text files are
// copied as text with the project's line ends (HTML recoded to the set it
// declares), every other file is copied byte for byte. Make treats only the
// files whose output is older than the source; Build deletes every output
// first and treats them all. Progress, the cancel button and the outcome go
// through a CompileProgress.
namespace platform {
class SaveQueue;
}

class TCompileProcess {
public:
    explicit TCompileProcess(CompileProgress& progress) : FProgress(progress) {}
    TCompileProcess(const TCompileProcess&) = delete;
    TCompileProcess& operator=(const TCompileProcess&) = delete;

    // Make (`make` true) or Build of the open project. Raises an Exception
    // with message 82, before anything is shown or deleted, when the
    // destination folder is the project folder. Otherwise every failure is
    // shown by the progress (an engine error with its place, which the main
    // window also selects) and gives false; true when every file was
    // treated. Waits for the progress's button at the end either way.
    bool MakeProject(bool make);
    // A make of the named entries alone (entry paths as the project names
    // them), for a caller that knows which sources changed.
    bool MakeEntries(const std::vector<LString>& paths);

    // Makes the project and gives the output name of `path` (which need not
    // be an entry): empty when the file is disabled, produced nothing or the
    // run failed. Waits for the button only after a failure.
    LString CompileFile(const LString& path);

    // Treats one file (see the class comment); gives its output name, or
    // empty when it is disabled or produced nothing. Errors propagate.
    LString CompileOne(const LString& path, bool make);

    // The cancel poll of every engine run of the compile: true once the user
    // pressed Cancel and confirmed it (question 9); it stays true for the
    // rest of the run.
    bool PollCancel();

    bool MakeMode() const { return FMakeMode; }
    const LString& RequestedFile() const { return FRequestedFile; }
    const LString& RequestedOutput() const { return FRequestedOutput; }
    // What the last run did, and whether it was cancelled.
    const CompileCounts& Counts() const { return FCounts; }
    bool Cancelled() const { return FCancelled; }

private:
    void StartRun(bool make, const LString& requested);
    // Steps 3 and 5 of a run: false when it failed (the progress shows why).
    bool RunGuarded();
    void RunEntries();
    void RemoveStaleTemporaries();
    void ReportFailure(const Exception& error);
    LString Treat(const LString& path, CompileKind kind, const LString& output,
                  const LString& outputPath, const LString& sourcePath,
                  const UiHost::OpenDocument* document);
    void Treated(const LString& path, const LString& output, CompileOutcome outcome);

    CompileProgress& FProgress;
    const std::set<std::string>* FOnly = nullptr;
    bool FMakeMode = false;
    LString FRequestedFile;
    LString FRequestedOutput;
    CompileCounts FCounts;
    bool FCancelled = false;
    platform::FileTime FRunStart;                   // when the run started
    LString FRunDestination;                        // the destination folder while a run goes on
    std::optional<platform::FolderLinks> FRunLinks; // the links below it
    platform::SaveQueue* FSaves = nullptr;          // the outputs' saves while a run goes on
};
