/*
 * Runs one publishing job from start to exit code, reporting through the job's callbacks. It opens
 * the project, finds the connection by its description, fills in defaults for the client and
 * secret store, and hands everything to PublishRun. Failures, whether returned or thrown as one of
 * the caught exception types, end as an "error: " log line and ExitFailure.
 */
#include "publish/PublishJob.h"

#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "publish/CurlFtpClient.h"
#include "publish/LibSecretStore.h"
#include "publish/PublishConnections.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitCanceled = 130;

// Closes the project that the job opened, however the job ends.
class OpenedProject {
public:
    explicit OpenedProject(const LString& file) {
        // The project becomes the program's current project, so Project() is valid only until
        // something replaces or closes it.
        SetCurrentProject(std::make_unique<TProject>(file));
    }
    ~OpenedProject() { CloseCurrentProject(); }
    OpenedProject(const OpenedProject&) = delete;
    OpenedProject& operator=(const OpenedProject&) = delete;
    TProject& Project() const { return *CurrentProject(); }
};

LString Seconds(std::chrono::steady_clock::duration elapsed) {
    // Works in whole tenths and cuts off the rest: 12345 ms gives 123 tenths, shown as "12.3".
    const long long tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
    return LString(tenths / 10) + "." + LString(tenths % 10);
}

} // namespace

int RunPublishJob(const PublishJob& job) {
    // Declared outside the try block so that the handlers can use it too; a job without a Log
    // callback simply stays silent.
    const auto log = [&](const LString& line) {
        if (job.Log)
            job.Log(line);
    };
    const auto started = std::chrono::steady_clock::now();
    try {
        // Declared first in the block and so destroyed last: the project closes after the run,
        // client and store are gone, also when an exception is thrown.
        OpenedProject opened(job.ProjectFile);
        const PublishConnections connections(opened.Project().FtpConnections());
        const int index = connections.Find(job.Connection);
        if (index < 0) {
            LString known;
            // Lists the known descriptions in quotes, such as "Home", "Work", so that the message
            // shows what could have been asked for.
            for (int i = 0; i < connections.Count(); ++i)
                known += (i ? LString(", ") : LString()) + "\"" + connections.Description(i) + "\"";
            log("error: " + FormatMes(MesName("FtpNoSuchConnection"), job.Connection, known));
            return ExitFailure;
        }

        std::unique_ptr<FtpClient> client =
            job.MakeClient ? job.MakeClient() : std::make_unique<CurlFtpClient>();
        // Creating this store only records its time limits. The bus is not contacted until the
        // store is used, so it costs little when the job brings its own.
        LibSecretStore desktopStore;
        SecretStore& store = job.Store ? *job.Store : desktopStore;

        PublishEvents events;
        events.Log = log;
        events.UploadsPlanned = job.UploadsPlanned;
        events.CurrentFile = job.CurrentFile;
        events.Progress = job.Progress;
        PublishRequest request;
        request.Choice = job.Choice;
        request.Make = job.Make;
        request.PollCancel = job.PollCancel;
        request.NetrcFile = job.NetrcFile;
        request.Describe = job.Describe;
        request.RequireTls = job.RequireTls;
        request.DryRun = job.DryRun;
        request.TrustFingerprint = job.TrustFingerprint;
        // The selected record is passed from a const list, and ApplyTo is not called, so this
        // function does not write the connection list back to the project.
        PublishRun run(opened.Project(), connections.At(index), *client, store, events);
        const PublishResult result = run.Run(request);

        // The summary is produced for every status that Run returns, cancellation and failure
        // included, before the exit code is chosen. An exception skips it.
        const LString summary = FormatMes(MesName("PublishSummary"), LString(result.Uploaded),
                                          LString(result.Unchanged),
                                          Seconds(std::chrono::steady_clock::now() - started));
        if (job.Summary)
            job.Summary(summary);
        else
            log(summary);
        switch (result.Status) {
        case PublishStatus::Success:
            return ExitSuccess;
        case PublishStatus::Canceled:
            return ExitCanceled;
        case PublishStatus::Failure:
            break;
        }
        log("error: " + result.Error);
        return ExitFailure;
    } catch (const Exception& error) {
        // By now the project has been closed by unwinding. The job's own Describe, if set, words
        // the error in place of its plain message.
        log("error: " + (job.Describe ? job.Describe(error) : error.Message()));
    } catch (const std::exception& error) {
        log("error: " + LString(error.what()));
    }
    return ExitFailure;
}
