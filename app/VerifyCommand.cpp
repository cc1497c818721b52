// zimra verify PROJECT.zmp: checks the links of a project's HTML pages.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessUi.h"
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

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Progress on standard error, one line per checked page; Ctrl+C stops the
// run after the current page.
class TerminalProgress : public VerifyProgress {
public:
    TerminalProgress(const ShownPath& display, const LString& projectFolder, bool quiet)
        : FDisplay(display), FProjectFolder(projectFolder), FQuiet(quiet) {}

    void EntryReached(int index, int count, const LString& sourcePath) override {
        if (FQuiet || !IsHTMLFile(sourcePath))
            return;
        const LString line = FormatMes(
            MesName("VerifyChecking"),
            LString(CodePage::Current().FromUtf8(FDisplay.OfEntry(sourcePath, FProjectFolder))));
        PrintErrorLine(line);
    }
    bool CancelRequested() override { return platform::InterruptPending(); }

private:
    const ShownPath& FDisplay;
    LString FProjectFolder;
    bool FQuiet;
};

void PrintResults(const HeadlessUi& ui, const ShownPath& display, const LString& projectFolder) {
    for (const UiHost::TPosLength& result : ui.Results()) {
        if (result.File.IsEmpty())
            std::printf("%s\n", TerminalText(result.Text).c_str());
        else
            std::printf("%s:%d:%d: %s\n", display.OfEntry(result.File, projectFolder).c_str(),
                        result.Line + 1, result.Column + 1, TerminalText(result.Text).c_str());
    }
    std::fflush(stdout);
}

void ReportFailure(const Exception& error, const ShownPath& display) {
    const MError* located = dynamic_cast<const MError*>(&error);
    if (located && located->Located && !located->File.IsEmpty()) {
        std::fprintf(stderr, "%s:%d:%d: %s\n",
                     display.OfEntry(located->File, Project::GetFolder()).c_str(),
                     located->Line + 1, located->Column + 1, TerminalText(error.Message()).c_str());
        return;
    }
    ::ReportFailure(error);
}

int Verify(const char* projectArgument, bool quiet) {
    const ShownPath display;
    HeadlessUi ui;
    SetUi(&ui);
    int status = 0;
    try {
        const LString projectFile(platform::FromNativePath(projectArgument));
        SetCurrentProject(std::make_unique<TProject>(projectFile));
        const TProject& project = Project::Current();
        const LinkAttributes rules = LinkAttributes::LoadFromProgramFolder();
        SiteVerifier verifier(project, rules);
        TerminalProgress progress(display, project.GetFolder(), quiet);
        const bool completed = verifier.VerifySite(progress);
        PrintResults(ui, display, project.GetFolder());
        std::fprintf(
            stderr, "%s\n",
            TerminalText(FormatMes(MesName("VerifySummary"), LString(verifier.ErrorCount()),
                                   LString(verifier.PagesChecked()),
                                   LString(verifier.UnreferencedCount())))
                .c_str());
        if (!completed) {
            PrintErrorLine(MesName("VerifyCancelled"));
            status = ExitInterrupted();
        } else if (verifier.ErrorCount() > 0 || verifier.UnreferencedCount() > 0) {
            status = ExitError;
        }
    } catch (const Exception& error) {
        std::fflush(stdout);
        ReportFailure(error, display);
        status = ExitError;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        ::ReportFailure(error);
        status = ExitError;
    }
    CloseCurrentProject();
    SetUi(nullptr);
    return status;
}

} // namespace

int VerifyCommand(int argc, char** argv) {
    bool quiet = false;
    const char* project = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0 || std::strcmp(argv[i], "-q") == 0)
            quiet = true;
        else if (argv[i][0] == '-' || project)
            return UsageError("verify takes one project file (and --quiet)");
        else
            project = argv[i];
    }
    if (!project)
        return UsageError("verify takes one project file (and --quiet)");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();
    Engine::Initialize();
    return Verify(project, quiet);
}
