// zimra publish PROJECT.zmp CONNECTION [--all|--changed] [--build]
// [--require-tls]: makes the project (or builds it), then uploads the site
// over the named connection; --require-tls fails the run unless the server
// protects the login and the files with TLS.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/MakeForPublish.h"
#include "base/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "publish/Netrc.h"
#include "publish/PublishJob.h"

#include <cstring>
#include <string>
#include <vector>

int PublishCommand(int argc, char** argv) {
    std::vector<const char*> positional;
    UploadChoice choice = UploadChoice::Changed;
    bool choiceGiven = false;
    bool make = true;
    bool requireTls = false;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--all") == 0 || std::strcmp(argument, "--changed") == 0) {
            if (choiceGiven)
                return UsageError("publish takes one of --all and --changed");
            choiceGiven = true;
            choice = argument[2] == 'a' ? UploadChoice::All : UploadChoice::Changed;
        } else if (std::strcmp(argument, "--build") == 0) {
            make = false;
        } else if (std::strcmp(argument, "--require-tls") == 0) {
            requireTls = true;
        } else if (argument[0] == '-' && argument[1] == '-') {
            return UsageError("publish: unknown option");
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2 || positional[0][0] == 0 || positional[1][0] == 0)
        return UsageError("publish takes a project file and a connection's description");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();

    const CodePage& page = CodePage::Current();
    PublishJob job;
    job.ProjectFile = platform::AbsoluteProgramPath(platform::FromNativePath(positional[0]));
    job.Connection = LString(page.FromUtf8(positional[1]));
    job.Choice = choice;
    job.Make = [make] { return MakeProjectForPublish(make); };
    job.PollCancel = [] { return platform::InterruptPending(); };
    job.Log = PrintErrorLine;
    job.Describe = [&page](const Exception& error) {
        return LString(page.FromUtf8(FailureText(error)));
    };
    job.NetrcFile = DefaultNetrcFile();
    job.RequireTls = requireTls;
    const int status = RunPublishJob(job);
    // A cancelled job gives 130; headless only a signal cancels it.
    return status == 130 ? ExitInterrupted() : status;
}
