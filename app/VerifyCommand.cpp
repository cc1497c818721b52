// zimra verify PROJECT.zmp: checks the links of a project's HTML pages.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Console.h"
#include "app/ConsoleUi.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessUi.h"
#include "app/ProgressText.h"
#include "app/ShownPath.h"
#include "base/CodePage.h"
#include "common/Config.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "engine/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/SiteVerifier.h"
#include "project/VerifyProgress.h"
#include "project/VerifyRules.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// Progress on standard error, one line per checked page or the status
// line; Ctrl+C stops the run after the current page.
class TerminalProgress : public VerifyProgress {
public:
    // Only a reference to `display` is kept, so it must outlive this object; the start time is the
    // base of the elapsed time in the status.
    TerminalProgress(const ShownPath& display, const LString& projectFolder)
        : FDisplay(display), FProjectFolder(projectFolder),
          FStarted(std::chrono::steady_clock::now()) {}
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    // Ending the status here covers a VerifySite that throws as well as one that returns.
    ~TerminalProgress() override { Console::EndStatus(); }

    void EntryReached(int index, int count, const LString& sourcePath) override {
        // Other files print nothing but still count in `index` and `count`, so the numbers shown
        // can skip.
        if (!IsHTMLFile(sourcePath))
            return;
        const std::string shown = FDisplay.OfEntry(sourcePath, FProjectFolder);
        if (Console::Progressive())
            Console::Status(
                CountStatus(index, count, std::chrono::steady_clock::now() - FStarted, shown));
        if (!Console::ShowsEveryLine())
            return;
        // The shown path is UTF-8 while the message is formatted in the program's code page;
        // characters that page lacks become "?".
        PrintErrorLine(
            FormatMes(MesName("VerifyChecking"), LString(CodePage::Current().FromUtf8(shown))));
    }
    bool CancelRequested() override { return platform::InterruptPending(); }

private:
    const ShownPath& FDisplay;
    LString FProjectFolder;
    std::chrono::steady_clock::time_point FStarted;
};

void PrintResults(const HeadlessUi& ui, const ShownPath& display, const LString& projectFolder) {
    const DiagnosticStyle& style = Console::OutputStyle();
    for (const UiHost::TPosLength& result : ui.Results()) {
        std::string line;
        if (result.File.IsEmpty())
            line = style.Message(TerminalText(result.Text));
        else
            line = style.Located(display.OfEntry(result.File, projectFolder) + ":" +
                                     std::to_string(result.Line + 1) + ":" +
                                     std::to_string(result.Column + 1),
                                 TerminalText(result.Text));
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
}

// Adds the place of the error when it has one: an MError with Located set and a file name. Other
// errors go to the global function of the same name, which needs the :: because this one hides it.
void ReportFailure(const Exception& error, const ShownPath& display) {
    const MError* located = dynamic_cast<const MError*>(&error);
    if (located && located->Located && !located->File.IsEmpty()) {
        Console::Error(
            Console::ErrorStyle().Located(display.OfEntry(located->File, Project::GetFolder()) +
                                              ":" + std::to_string(located->Line + 1) + ":" +
                                              std::to_string(located->Column + 1),
                                          TerminalText(error.Message())) +
            "\n");
        return;
    }
    ::ReportFailure(error);
}

// Runs the whole check and returns the exit status, which is 0 only when the run was completed and
// both the error count and the unreferenced count are zero.
int Verify(const std::string& projectArgument) {
    const ShownPath display;
    ConsoleUi ui;
    // `ui` is declared outside the try block, so it is still alive in the catch handlers and until
    // SetUi(nullptr) removes the pointer to it.
    SetUi(&ui);
    int status = 0;
    try {
        const LString projectFile(platform::FromNativePath(projectArgument));
        SetCurrentProject(std::make_unique<TProject>(projectFile));
        const TProject& project = Project::Current();
        const LinkAttributes rules = LinkAttributes::LoadFromProgramFolder();
        SiteVerifier verifier(project, rules);
        bool completed = false;
        {
            // The inner block destroys the progress object, ending the status line, before the
            // results are printed.
            TerminalProgress progress(display, project.GetFolder());
            completed = verifier.VerifySite(progress);
        }
        // Not conditional on `completed`: a cancelled run still lists the results it has.
        PrintResults(ui, display, project.GetFolder());
        if (Console::ShowsSummary())
            PrintErrorLine(FormatMes(MesName("VerifySummary"), LString(verifier.ErrorCount()),
                                     LString(verifier.PagesChecked()),
                                     LString(verifier.UnreferencedCount())));
        // Cancelling takes precedence over errors found, so the status is then the interrupted
        // one.
        if (!completed) {
            PrintErrorLine(MesName("VerifyCancelled"));
            status = ExitInterrupted();
        } else if (verifier.ErrorCount() > 0 || verifier.UnreferencedCount() > 0) {
            status = ExitError;
        }
    } catch (const Exception& error) {
        // Flushing first puts results already written ahead of the error message when both streams
        // go to the same place.
        std::fflush(stdout);
        ReportFailure(error, display);
        status = ExitError;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        ::ReportFailure(error);
        status = ExitError;
    }
    // Reached on success and on a caught failure alike; the project is closed while the ui is
    // still set.
    CloseCurrentProject();
    SetUi(nullptr);
    return status;
}

} // namespace

int VerifyCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("verify", argc, argv, arguments))
        return *exit;
    if (arguments.Operands.size() != 1 || arguments.Operands[0].empty())
        return SubCommandUsageError("verify", "takes one project file");
    if (!LoadProgramFiles())
        return ExitError;
    // Installed before the run starts, since CancelRequested polls for a pending interrupt during
    // it.
    platform::InstallInterruptHandler();
    Engine::Initialize();
    return Verify(arguments.Operands[0]);
}
