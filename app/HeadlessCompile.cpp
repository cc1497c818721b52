#include "app/HeadlessCompile.h"

#include "app/Commands.h"
#include "app/ErrorReport.h"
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

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The progress of a compile printed on standard error; Ctrl+C is the
// Cancel button, and pressing it is the confirmation.
class TerminalProgress : public CompileProgress {
public:
    TerminalProgress(const ShownPath& shown, const LString& projectFolder)
        : FShown(shown), FProjectFolder(projectFolder) {}

    void RunStarted() override {}
    void ShowLabel(const LString&) override {}
    void FileTreated(const LString& source, const LString& output,
                     CompileOutcome outcome) override {
        const LString shownSource(
            CodePage::Current().FromUtf8(FShown.OfEntry(source, FProjectFolder)));
        LString shownOutput = output;
        char* bytes = shownOutput.MutableData();
        for (int i = 0; i < shownOutput.Length(); ++i)
            if (bytes[i] == '\\')
                bytes[i] = '/';
        PrintErrorLine(FormatMes(MesName(KeyOf(outcome)), shownSource, shownOutput));
    }
    bool TakeCancelPress() override { return platform::InterruptPending(); }
    bool ConfirmCancel() override { return true; }
    void RunSucceeded(const LString&) override {}
    void RunFailed(const Exception& error, const LString&) override {
        const MError* engineError = dynamic_cast<const MError*>(&error);
        std::fflush(stdout);
        if (engineError && !engineError->File.IsEmpty())
            ReportEngineError(*engineError, [this](const LString& file, int line, LString& text,
                                                   std::string& shownName) {
                return LookUp(file, line, text, shownName);
            });
        else
            ReportFailure(error);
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
        return "MakeCompiled";
    }

    // The file an engine error names: a module's code is named by its file
    // name (name + ".RM"), a page by its project file name.
    bool LookUp(const LString& file, int line, LString& text, std::string& shownName) const {
        LString module;
        const LString path = ModuleNameOf(file.View(), module)
                                 ? Engine::ModuleFilePath(module)
                                 : EntryFilePath(file, FProjectFolder);
        shownName = FShown.Of(path);
        return ReadSourceLine(path, line, text);
    }

    const ShownPath& FShown;
    LString FProjectFolder;
};

LString Seconds(std::chrono::steady_clock::duration elapsed) {
    const long long milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    const long long hundredths = milliseconds / 10;
    const long long fraction = hundredths % 100;
    return LString(hundredths / 100) + (fraction < 10 ? ".0" : ".") + LString(fraction);
}

void PrintSummary(const CompileCounts& counts, std::chrono::steady_clock::duration elapsed) {
    const LString args[] = {
        LString(counts.Total()),   LString(counts.compiled),
        LString(counts.copied),    LString(counts.upToDate),
        LString(counts.unchanged), LString(counts.noOutput + counts.disabled),
        Seconds(elapsed),
    };
    LString text;
    if (FormatInserts(MesName("MakeSummary"), args, 7, text))
        PrintErrorLine(text);
}

} // namespace

int CompileOpenProject(bool make) {
    const auto started = std::chrono::steady_clock::now();
    InstallEngineProjectAccess();
    const ShownPath shown;
    TerminalProgress progress(shown, Project::GetFolder());
    TCompileProcess process(progress);
    bool completed = false;
    try {
        completed = process.MakeProject(make);
    } catch (const Exception& error) {
        ReportFailure(error);
        return ExitError;
    }
    std::fflush(stdout);
    PrintSummary(process.Counts(), std::chrono::steady_clock::now() - started);
    if (process.Cancelled() || platform::InterruptPending())
        return ExitInterrupted();
    return completed ? ExitSuccess : ExitError;
}
