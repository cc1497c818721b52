/*
 * Runs the compile process over the open project and shows its progress on the terminal.
 * CompileOpenProject hands a TerminalProgress to TCompileProcess, which calls back for labels,
 * treated files and failures and asks it whether to cancel. The callbacks print lines or refresh
 * the status line, using a running count and the start time. After the run the summary is printed,
 * and the exit code is chosen from the completion flag and the interrupt state. The project must
 * be open beforehand, because its folder and entry count are read before the process starts.
 */
#include "app/HeadlessCompile.h"

#include "app/Commands.h"
#include "app/Console.h"
#include "app/ErrorReport.h"
#include "app/ProgressText.h"
#include "app/ShownPath.h"
#include "app/SourceLookup.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "project/CompileProcess.h"
#include "project/CompileProgress.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "project/Project.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The progress of a compile printed on standard error; Ctrl+C is the
// Cancel button, and pressing it is the confirmation.
class TerminalProgress : public CompileProgress {
public:
    TerminalProgress(const ShownPath& shown, const LString& projectFolder, int total,
                     std::string* failure)
        : FShown(shown), FProjectFolder(projectFolder), FTotal(total), FFailure(failure),
          FStarted(std::chrono::steady_clock::now()) {}

    void RunStarted() override {}
    // The label is the kind of compile, " : " and the file.
    void ShowLabel(const LString& label) override {
        if (!Console::Progressive())
            return;
        // Skips the three characters of the separator, so that "Make : a.zmt" leaves "a.zmt"; a
        // label without a separator is taken whole as the file.
        const int separator = label.Pos(" : ");
        const LString file = separator > 0 ? label.SubString(separator + 3, label.Length()) : label;
        ShowStatus(FShown.OfEntry(file, FProjectFolder));
    }
    void FileTreated(const LString& source, const LString& output,
                     CompileOutcome outcome) override {
        // Counted before the early return below, so the status line also advances for files that
        // get no line of their own.
        ++FDone;
        // A module without %COMPILE produced nothing: worth a line even when
        // the status line stands for the others.
        if (!Console::ShowsEveryLine() &&
            !(outcome == CompileOutcome::NoOutput && Console::Level() != Verbosity::Quiet)) {
            if (Console::Progressive())
                ShowStatus(FShown.OfEntry(source, FProjectFolder));
            return;
        }
        // The message is formatted as program text, so the UTF-8 path is converted to the current
        // code page here; PrintErrorLine converts the finished line back.
        const LString shownSource(
            CodePage::Current().FromUtf8(FShown.OfEntry(source, FProjectFolder)));
        // Works on a copy and turns the separators round, so "site\a.html" is shown as
        // "site/a.html".
        LString shownOutput = output;
        char* bytes = shownOutput.MutableData();
        for (int i = 0; i < shownOutput.Length(); ++i)
            if (bytes[i] == '\\')
                bytes[i] = '/';
        PrintErrorLine(FormatMes(MesName(KeyOf(outcome)), shownSource, shownOutput));
        if (Console::Progressive())
            ShowStatus(FShown.OfEntry(source, FProjectFolder));
    }
    // Looks at the interrupt without taking it: CompileOpenProject asks again after the run and
    // needs to find it still pending to return the interrupted status.
    bool TakeCancelPress() override { return platform::InterruptPending(); }
    bool ConfirmCancel() override { return true; }
    void RunSucceeded(const LString&) override {}
    void RunFailed(const Exception& error, const LString&) override {
        const MError* engineError = dynamic_cast<const MError*>(&error);
        // Standard output is buffered separately from standard error, so it is flushed first to
        // keep earlier output ahead of the error on a shared terminal.
        std::fflush(stdout);
        // Only an engine error that names a file has a source line to look up; the others are
        // printed as plain failures.
        if (engineError && !engineError->File.IsEmpty())
            ReportEngineError(*engineError, [this](const LString& file, int line, LString& text,
                                                   std::string& shownName) {
                return LookUp(file, line, text, shownName);
            });
        else
            ReportFailure(error);
        // The caller's copy is built anew from the same error, because the report functions print
        // their text and do not return it.
        if (FFailure)
            *FFailure = FailureDescription(error);
    }
    void WaitForButton() override {}
    void Hide() override {}

private:
    static const char* KeyOf(CompileOutcome outcome) {
        switch (outcome) {
        case CompileOutcome::Compiled:
            return "MakeCompiled";
        case CompileOutcome::Copied:
            return "MakeCopied";
        case CompileOutcome::Unchanged:
            return "MakeUnchanged";
        case CompileOutcome::UpToDate:
            return "MakeUpToDate";
        case CompileOutcome::NoOutput:
            return "MakeNoOutput";
        case CompileOutcome::Disabled:
            return "MakeDisabled";
        }
        // Reached only by a value outside the cases above; it keeps a usable message key on that
        // path.
        return "MakeCompiled";
    }

    // The file an engine error names: a module's code is named by its file
    // name (name + ".RM"), a page by its project file name.
    bool LookUp(const LString& file, int line, LString& text, std::string& shownName) const {
        // ModuleNameOf decides which kind of name this is. For a module the path comes from the
        // engine, otherwise the name is resolved as a project entry against the project folder.
        LString module;
        const LString path = ModuleNameOf(file.View(), module)
                                 ? Engine::ModuleFilePath(module)
                                 : EntryFilePath(file, FProjectFolder);
        // Set before the read, so the caller has a readable name for the error even when the
        // source line cannot be fetched.
        shownName = FShown.Of(path);
        return ReadSourceLine(path, line, text);
    }

    // "file:line:column: message" and the source line, as printed.
    std::string FailureDescription(const Exception& error) const {
        const MError* engineError = dynamic_cast<const MError*>(&error);
        if (!engineError || engineError->File.IsEmpty())
            return FailureText(error);
        LString line;
        std::string shownName = TerminalText(engineError->File);
        const bool haveLine = LookUp(engineError->File, engineError->Line, line, shownName);
        std::string text = shownName + ":" + std::to_string(engineError->Line + 1) + ":" +
                           std::to_string(engineError->Column + 1) + ": " +
                           TerminalText(engineError->Message());
        // The source line is added without carets; when it cannot be read, the description is the
        // located message alone.
        if (haveLine)
            text += "\n" + TerminalText(line);
        return text;
    }

    void ShowStatus(const std::string& file) const {
        Console::Status(
            CountStatus(FDone, FTotal, std::chrono::steady_clock::now() - FStarted, file));
    }

    // Kept by reference, so the ShownPath must outlive this object; CompileOpenProject declares it
    // first for that reason.
    const ShownPath& FShown;
    LString FProjectFolder;
    // Number of entries that name a file, counted once before the run; it is the total beside
    // FDone in the status line.
    int FTotal;
    // May be null, when the caller does not want the failure text.
    std::string* FFailure;
    int FDone = 0;
    std::chrono::steady_clock::time_point FStarted;
};

// The files a run treats: the entries that name one.
int FileCount() {
    const TProject& project = Project::Current();
    int count = 0;
    for (int i = 0; i < project.EntryCount(); ++i)
        if (!project.EntryPath(i).IsEmpty())
            ++count;
    return count;
}

// The status line ends with the run, however it ends.
struct StatusScope {
    StatusScope() = default;
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;
    // Runs on normal exit from the block and on the early return in the exception handler alike.
    ~StatusScope() { Console::EndStatus(); }
};

LString Seconds(std::chrono::steady_clock::duration elapsed) {
    const long long milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Hundredths are cut off, not rounded: 12345 ms becomes 1234 and prints as "12.34". A fraction
    // below 10 needs the extra zero: 5067 ms gives 506 hundredths, fraction 6, and so "5.06"
    // instead of "5.6".
    const long long hundredths = milliseconds / 10;
    const long long fraction = hundredths % 100;
    return LString(hundredths / 100) + (fraction < 10 ? ".0" : ".") + LString(fraction);
}

void PrintSummary(const CompileCounts& counts, std::chrono::steady_clock::duration elapsed) {
    // The order is that of the inserts in the MakeSummary message, and the 7 passed below must
    // match the number of elements. Files without output and disabled files share one figure.
    const LString args[] = {
        LString(counts.Total()),   LString(counts.compiled),
        LString(counts.copied),    LString(counts.upToDate),
        LString(counts.unchanged), LString(counts.noOutput + counts.disabled),
        Seconds(elapsed),
    };
    LString text;
    // When the inserts cannot be formatted, the summary is left out and the exit code is
    // unaffected.
    if (FormatInserts(MesName("MakeSummary"), args, 7, text))
        PrintErrorLine(text);
}

} // namespace

int CompileOpenProject(bool make, std::string* failure, const std::vector<LString>* only) {
    const auto started = std::chrono::steady_clock::now();
    InstallEngineProjectAccess();
    const ShownPath shown;
    // Built before the process, which reports to it, and therefore destroyed after it.
    TerminalProgress progress(shown, Project::GetFolder(), FileCount(), failure);
    TCompileProcess process(progress);
    bool completed = false;
    {
        const StatusScope status;
        try {
            // A given list of entries takes precedence, and `make` is then not consulted.
            completed = only ? process.MakeEntries(*only) : process.MakeProject(make);
        } catch (const Exception& error) {
            // The status line is ended before the error is printed, so that the two do not mix;
            // the scope's destructor makes the same call again on return.
            Console::EndStatus();
            ReportFailure(error);
            if (failure)
                *failure = FailureText(error);
            return ExitError;
        }
    }
    // Puts the pages' own output ahead of the summary on standard error.
    std::fflush(stdout);
    if (Console::ShowsSummary())
        PrintSummary(process.Counts(), std::chrono::steady_clock::now() - started);
    // An interrupt outranks completion: a signal still pending after the last file gives the
    // interrupted status even though every file was treated.
    if (process.Cancelled() || platform::InterruptPending())
        return ExitInterrupted();
    return completed ? ExitSuccess : ExitError;
}
