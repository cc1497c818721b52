/*
 * Runs a compile over the open project's entries and sends each output to the destination folder.
 * A public entry point resets the run's state with StartRun and calls RunGuarded, which sets up
 * the caches and the save queue, has RunEntries walk the entries, and turns exceptions into a
 * shown failure. CompileOne settles the names of one file and skips it when a make finds it up to
 * date; Treat produces and writes its output. Both write through a queue that exists only while
 * RunGuarded is active, so a CompileOne that gets as far as writing needs a run around it.
 */
#include "project/CompileProcess.h"

#include "base/CodePage.h"
#include "common/Config.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"
#include "platform/SaveQueue.h"
#include "project/CurrentProject.h"
#include "project/CurrentSource.h"
#include "project/ModuleFileCache.h"
#include "project/OutputName.h"
#include "project/OutputWriter.h"
#include "project/PageCompile.h"
#include "project/SourceText.h"
#include "project/UpToDate.h"

#include <exception>
#include <set>
#include <string>

namespace {

constexpr int MesNoCompileLabel = 44;
constexpr int MesCancelled = 65;
constexpr int MesDone = 68;
constexpr int MesErrorPlace = 71;

LString SourceFilePath(const LString& path) {
    return EntryFilePath(path, Project::GetFolder());
}

// Where outputs go, created when missing; the system's temporary folder
// when no project is open and no default destination was set.
LString DestinationFolder() {
    const LString folder = Project::GetDestFolder();
    return folder.IsEmpty() ? platform::TempFolder() : folder;
}

int SaveStyle() {
    const TProject* project = CurrentProject();
    return project ? project->SaveStyle() : GetConfigInt("SaveStyle", 0);
}

LString Library() {
    const TProject* project = CurrentProject();
    return project ? project->Library() : LString();
}

} // namespace

bool TCompileProcess::MakeProject(bool make) {
    // Comes before StartRun, so a refused destination also leaves the counts and the requested
    // output of the previous run as they were.
    Project::Current().CheckDestinationNotProjectFolder();
    StartRun(make, LString());
    const bool completed = RunGuarded();
    FProgress.WaitForButton();
    FProgress.Hide();
    return completed;
}

bool TCompileProcess::MakeEntries(const std::vector<LString>& paths) {
    Project::Current().CheckDestinationNotProjectFolder();
    std::set<std::string> only;
    // Upper-cased here and again in RunEntries, so paths match without regard to case. A path
    // given twice counts once, and one that names no entry has no effect.
    for (const LString& path : paths)
        only.insert(path.UpperCase().ToStdString());
    // FOnly borrows this local set, so it has to be null again before the function returns; a
    // later run would otherwise filter by a set that is gone.
    FOnly = &only;
    StartRun(true, LString());
    const bool completed = RunGuarded();
    FOnly = nullptr;
    FProgress.WaitForButton();
    FProgress.Hide();
    return completed;
}

LString TCompileProcess::CompileFile(const LString& path) {
    StartRun(true, path);
    if (!RunGuarded()) {
        FProgress.WaitForButton();
        // The requested file may have been treated before a later entry failed. Its name is
        // dropped all the same, so a result is given only for a completed run.
        FRequestedOutput.Clear();
    }
    FProgress.Hide();
    return FRequestedOutput;
}

void TCompileProcess::StartRun(bool make, const LString& requested) {
    FMakeMode = make;
    FRequestedFile = requested;
    FRequestedOutput.Clear();
    FCounts = CompileCounts();
    FCancelled = false;
    // RemoveStaleTemporaries passes this time on, so it is taken before the run saves anything.
    FRunStart = platform::Now();
    FProgress.RunStarted();
}

bool TCompileProcess::RunGuarded() {
    // Outputs are looked up and written by the thousand in one folder, and
    // every page loads the library module again.
    const platform::FolderListingScope listings;
    const ModuleFileCache modules;
    // Outputs reach the disk in batches, with one wait per batch.
    platform::SaveQueue saves;
    FSaves = &saves;
    bool completed = false;
    try {
        RunEntries();
        // Inside the try, so an exception while the outputs are finished is reported like one from
        // an entry and leaves `completed` false.
        FinishOutputFiles(saves);
        completed = true;
    } catch (const Exception& error) {
        // Caught by reference, so an MError keeps its file and position for ReportFailure. The
        // handler below has only a text to pass on, which is shown without a place.
        ReportFailure(error);
    } catch (const std::exception& error) {
        ReportFailure(Exception(LString(error.what())));
    }
    // Reached after a failure too, while the queue and the pointer to it are still valid.
    saves.Finish();
    FSaves = nullptr;
    FRunDestination.Clear();
    FRunLinks.reset();
    return completed;
}

void TCompileProcess::RunEntries() {
    TProject& project = Project::Current();
    // A Build cleans before the first entry is treated; any later and it would delete outputs of
    // this same run.
    if (!FMakeMode)
        project.CleanDestination();
    // Made once for the run; a write makes the folders of its output again.
    FRunDestination = DestinationFolder();
    // Set before RemoveStaleTemporaries, which reads both the destination and its links, as
    // CompileOne does for each entry.
    FRunLinks.emplace(FRunDestination);
    RemoveStaleTemporaries();
    bool requestedSeen = false;
    for (int i = 0; i < project.EntryCount(); ++i) {
        // A confirmed cancel takes the failure path: the exception ends the loop, RunGuarded
        // reports it and returns false. Entries already treated stay counted.
        if (PollCancel())
            throw Exception(Mes(MesCancelled));
        const LString path = project.EntryPath(i);
        if (path.IsEmpty())
            continue; // a line that names no file
        if (FOnly && !FOnly->count(path.UpperCase().ToStdString()))
            continue;
        const LString output = CompileOne(path, FMakeMode);
        // When several entries name the requested file, the output of the last one is kept.
        if (!FRequestedFile.IsEmpty() && EqualNoCase(path.View(), FRequestedFile.View())) {
            FRequestedOutput = output;
            requestedSeen = true;
        }
    }
    // A requested file that no entry named is compiled after all the others, so a failure among
    // the entries keeps it from being reached.
    if (!FRequestedFile.IsEmpty() && !requestedSeen)
        FRequestedOutput = CompileOne(FRequestedFile, FMakeMode);
    FProgress.RunSucceeded(Mes(MesDone));
}

// Removes what the saves of an earlier run left when it was killed before
// putting its files in place, in the folders this run writes into.
void TCompileProcess::RemoveStaleTemporaries() {
    const TProject& project = Project::Current();
    // The set holds a folder once however many outputs go there: docs\a.htm and docs\b.htm lead to
    // one clean-up of docs.
    std::set<std::string> folders = {FRunDestination.ToStdString()};
    for (int i = 0; i < project.EntryCount(); ++i) {
        const LString path = project.EntryPath(i);
        const LString output = path.IsEmpty() ? LString() : Project::GetOutputName(path);
        if (IsSafeOutputName(output))
            folders.insert(
                platform::ExtractFolder(platform::JoinPath(FRunDestination, output)).ToStdString());
    }
    for (const std::string& folder : folders) {
        LString link, target;
        const LString name(folder);
        // A folder for which FindOutside reports a link is left alone, so this clean-up deletes
        // nothing through that link.
        if (!FRunLinks->FindOutside(name, link, target))
            platform::RemoveStaleTemporaries(name, FRunStart);
    }
}

void TCompileProcess::ReportFailure(const Exception& error) {
    const MError* engineError = dynamic_cast<const MError*>(&error);
    if (engineError && !engineError->File.IsEmpty()) {
        UserInterface().ShowPosition(engineError->File, engineError->Line, engineError->Column,
                                     engineError->Length);
        FProgress.RunFailed(error, error.Message() + "\r" +
                                       FormatMes(MesErrorPlace, engineError->File,
                                                 LString(engineError->Line + 1),
                                                 LString(engineError->Column + 1)));
        return;
    }
    FProgress.RunFailed(error, error.Message());
}

bool TCompileProcess::PollCancel() {
    if (FCancelled)
        return true;
    // The question is asked only after a press. A press answered with No is used up, and the run
    // goes on until the next one.
    if (!FProgress.TakeCancelPress() || !FProgress.ConfirmCancel())
        return false;
    FCancelled = true;
    return true;
}

LString TCompileProcess::CompileOne(const LString& path, bool make) {
    if (Project::IsCompileDisabled(path)) {
        Treated(path, LString(), CompileOutcome::Disabled);
        return LString();
    }
    const CurrentSourceScope current(path);
    const LString output = Project::GetOutputName(path);
    const CompileKind kind = CompileKindOf(path);
    FProgress.ShowLabel(Mes(CompileKindMessage(kind)) + " : " + path);
    // Outside a run the destination and its links are not kept, so both are worked out for this
    // one file.
    const LString destination = FRunDestination.IsEmpty() ? DestinationFolder() : FRunDestination;
    const LString outputPath = OutputFilePath(destination, output, path);
    // Comes before the age test and before any write, so it also covers an output that would be
    // skipped as up to date.
    CheckNoLinkOutside(FRunLinks ? *FRunLinks : platform::FolderLinks(destination), outputPath,
                       output, path);
    const LString sourcePath = SourceFilePath(path);
    UiHost::OpenDocument document;
    // Points at the local `document`, which lives until Treat has returned; null when the user
    // interface has no such document open.
    const UiHost::OpenDocument* open =
        UserInterface().FindOpenDocument(sourcePath, document) ? &document : nullptr;

    // A source whose change time cannot be found is treated, not skipped.
    if (make && !Project::IsCompileAlways(path)) {
        platform::FileTime sourceTime;
        if (SourceChangeTime(sourcePath, open, sourceTime) &&
            IsOutputUpToDate(outputPath, sourceTime, platform::Now())) {
            Treated(path, output, CompileOutcome::UpToDate);
            return output;
        }
    }
    return Treat(path, kind, output, outputPath, sourcePath, open);
}

LString TCompileProcess::Treat(const LString& path, CompileKind kind, const LString& output,
                               const LString& outputPath, const LString& sourcePath,
                               const UiHost::OpenDocument* document) {
    // A byte copy never becomes lines, so neither line ends nor character set change, and an open
    // document is not consulted.
    if (kind == CompileKind::Other) {
        CreateOutputFolders(outputPath);
        CopyOutputFile(*FSaves, sourcePath, outputPath);
        Treated(path, output, CompileOutcome::Copied);
        return output;
    }
    const Engine::CancelCheck cancel = [this] { return PollCancel(); };
    std::vector<LString> lines;
    switch (kind) {
    case CompileKind::MacroSource:
        CompileMacroPage(path, ReadSourceLines(sourcePath, false, document), Library(),
                         Project::GetStartModule(path), cancel, lines);
        break;
    case CompileKind::Module:
        if (!CompileModule(platform::WithoutExtension(path), cancel, lines)) {
            // A module without the label is normal in a project run, where FRequestedFile is
            // empty; the warning appears only when this very file was asked for.
            if (EqualNoCase(path.View(), FRequestedFile.View()))
                WarningBox(MesNoCompileLabel, path);
            Treated(path, LString(), CompileOutcome::NoOutput);
            return LString();
        }
        break;
    default:
        lines = ReadSourceLines(sourcePath, kind == CompileKind::Html, document);
        break;
    }
    // The name of the output, not the kind of the source, decides whether the bytes are made as
    // HTML, so a macro source with an HTML output name counts as HTML.
    const LString bytes =
        OutputBytes(lines, SaveStyle(), IsHTMLFile(platform::ExtractName(output)));
    const bool ran = kind == CompileKind::MacroSource || kind == CompileKind::Module;
    // Checked before the folders are made and the file is written. A page that ran but gave the
    // same lines counts as Unchanged, not Compiled.
    if (FileHoldsSameLines(outputPath, bytes.View())) {
        Treated(path, output, CompileOutcome::Unchanged);
        return output;
    }
    CreateOutputFolders(outputPath);
    WriteOutputFile(*FSaves, outputPath, bytes.View());
    Treated(path, output, ran ? CompileOutcome::Compiled : CompileOutcome::Copied);
    return output;
}

void TCompileProcess::Treated(const LString& path, const LString& output, CompileOutcome outcome) {
    // Each return path of CompileOne and Treat passes here once, so a file adds one to the counts;
    // a file whose compile throws adds nothing.
    FCounts.Add(outcome);
    FProgress.FileTreated(path, output, outcome);
}
