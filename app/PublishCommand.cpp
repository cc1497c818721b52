// zimra publish PROJECT.zmp CONNECTION [--all|--changed] [--build]
// [--require-tls] [--dry-run] [--trust-fingerprint SHA256]: makes the
// project (or builds it), then uploads the site over the named connection;
// --require-tls fails the run unless the server protects the login and the
// files with TLS; --dry-run only lists what would change;
// --trust-fingerprint accepts that server certificate for the run.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Console.h"
#include "app/ConsoleUi.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/MakeForPublish.h"
#include "app/ProgressText.h"
#include "base/CodePage.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "publish/FtpClient.h"
#include "publish/Netrc.h"
#include "publish/PublishJob.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The log of the run on standard error: every line, or on a terminal the
// status line with the errors and warnings above it.
class PublishConsole {
public:
    PublishConsole() : FStarted(std::chrono::steady_clock::now()) {}
    // The job's callbacks refer to one console, and a copy's destructor would end the status line
    // early.
    PublishConsole(const PublishConsole&) = delete;
    PublishConsole& operator=(const PublishConsole&) = delete;
    // Ends the status line on whichever path PublishCommand returns.
    ~PublishConsole() { Console::EndStatus(); }

    void Log(const LString& line) {
        // The job hands over plain text, so errors and warnings are recognised by how the line
        // begins or by the whole failure message.
        const bool error =
            line.View().starts_with("error: ") || line == "*** " + MesName("Failure");
        const bool warning =
            line.View().starts_with(("*** " + MesName("FtpUnsafeRemoteName")).View());
        // Errors are printed at each verbosity level; the warning about remote names is dropped
        // only when quiet.
        if (error) {
            PrintErrorLine(line);
        } else if (Console::ShowsEveryLine() || (warning && Console::Level() != Verbosity::Quiet)) {
            PrintErrorLine(line);
        }
        // A line with "*** " starts a new step. Its text without these four characters becomes the
        // status item, and the cleared file name makes ShowStatus leave out bytes and rate.
        if (Console::Progressive() && line.View().starts_with("*** ")) {
            FStep = TerminalText(LString(line.View().substr(4)));
            FFile.clear();
            ShowStatus();
        }
    }
    void Summary(const LString& line) {
        // The status line has to end first, or the summary would run into it.
        Console::EndStatus();
        if (Console::ShowsSummary())
            PrintErrorLine(line);
    }
    void Planned(int count) { FTotal = count; }
    void CurrentFile(const LString& name) {
        if (name.IsEmpty())
            return;
        // The start of a file is what counts the one before it as done. When the second of five
        // files starts, FDone goes from 0 to 1 and the status begins with "[1/5]".
        if (!FFile.empty()) {
            ++FDone;
            FBytesBefore += FFileBytes;
        }
        FFileBytes = 0;
        FFile = TerminalText(name);
        ShowStatus();
    }
    void Progress(int64_t sent, int64_t) {
        // Holds the bytes of the current file alone. After a first file of 1000 bytes, 200 sent of
        // the second show as 1200 in all.
        FFileBytes = sent;
        ShowStatus();
    }

private:
    void ShowStatus() const {
        if (!Console::Progressive())
            return;
        const auto elapsed = std::chrono::steady_clock::now() - FStarted;
        if (FFile.empty())
            Console::Status(CountStatus(FDone, FTotal, elapsed, FStep));
        else
            Console::Status(
                TransferStatus(FDone, FTotal, elapsed, FBytesBefore + FFileBytes, FFile));
    }

    std::chrono::steady_clock::time_point FStarted;
    std::string FStep;
    std::string FFile;
    int FTotal = 0;
    int FDone = 0;
    // Bytes of the files counted in FDone; the current file's are kept apart, because each report
    // replaces the last one.
    int64_t FBytesBefore = 0;
    int64_t FFileBytes = 0;
};

} // namespace

int PublishCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("publish", argc, argv, arguments))
        return *exit;
    if (arguments.Has("--all") && arguments.Has("--changed"))
        return SubCommandUsageError("publish", "takes one of --all and --changed");
    const std::vector<std::string>& operands = arguments.Operands;
    if (operands.size() != 2 || operands[0].empty() || operands[1].empty())
        return SubCommandUsageError("publish",
                                    "takes a project file and a connection's description");
    const bool make = !arguments.Has("--build");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();

    const CodePage& page = CodePage::Current();
    // Declared before the job, whose callbacks hold references to it, so it is destroyed after
    // them.
    PublishConsole console;
    PublishJob job;
    job.ProjectFile = platform::AbsoluteProgramPath(platform::FromNativePath(operands[0]));
    job.Connection = LString(page.FromUtf8(operands[1]));
    // Without either option the choice is the same as with --changed.
    job.Choice = arguments.Has("--all") ? UploadChoice::All : UploadChoice::Changed;
    job.Make = [make] { return MakeProjectForPublish(make); };
    // The job is not broken off by the signal itself; it asks here whether an interrupt has
    // arrived.
    job.PollCancel = [] { return platform::InterruptPending(); };
    job.Log = [&console](const LString& line) { console.Log(line); };
    job.Summary = [&console](const LString& line) { console.Summary(line); };
    job.UploadsPlanned = [&console](int count) { console.Planned(count); };
    job.CurrentFile = [&console](const LString& name) { console.CurrentFile(name); };
    job.Progress = [&console](int64_t sent, int64_t total) { console.Progress(sent, total); };
    // Failure texts are UTF-8 and are converted to the program's code page, like the connection's
    // name above.
    job.Describe = [&page](const Exception& error) {
        return LString(page.FromUtf8(FailureText(error)));
    };
    job.NetrcFile = DefaultNetrcFile();
    job.RequireTls = arguments.Has("--require-tls");
    job.DryRun = arguments.Has("--dry-run");
    if (const std::string* fingerprint = arguments.Value("--trust-fingerprint")) {
        job.TrustFingerprint = NormalFingerprint(LString(*fingerprint));
        // An empty result means that the text is no fingerprint. The run ends here, since going on
        // would silently drop the option.
        if (job.TrustFingerprint.IsEmpty())
            return SubCommandUsageError(
                "publish", "takes as --trust-fingerprint 32 pairs of hexadecimal digits");
    }
    ConsoleUi ui;
    // The ui object is local, so it is registered just for the job and taken out before it goes
    // out of scope.
    SetUi(&ui);
    const int status = RunPublishJob(job);
    SetUi(nullptr);
    // A cancelled job gives 130; headless only a signal cancels it.
    return status == 130 ? ExitInterrupted() : status;
}
