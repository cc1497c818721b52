#pragma once

#include "base/LString.h"
#include "publish/PublishRun.h"

#include <cstdint>
#include <functional>
#include <memory>

class Exception;
class FtpClient;
class SecretStore;

// A publishing run without a window, as `zimra publish` runs it.
struct PublishJob {
    LString ProjectFile; // program path
    LString Connection;  // the connection's description
    UploadChoice Choice = UploadChoice::Changed;
    // Makes the site; it finds the project as the current project.
    std::function<bool()> Make;
    std::function<bool()> PollCancel;
    // One line of the log (the steps, the files, errors).
    std::function<void(const LString& line)> Log;
    // The closing count and time; empty: it goes to the log.
    std::function<void(const LString& line)> Summary;
    // The upload's progress, as PublishEvents has it; each may be empty.
    std::function<void(int count)> UploadsPlanned;
    std::function<void(const LString& name)> CurrentFile;
    std::function<void(int64_t sent, int64_t total)> Progress;
    // The text of a failure for the log; empty: its message.
    std::function<LString(const Exception& error)> Describe;
    LString NetrcFile;
    // TLS is required, whatever the connection says.
    bool RequireTls = false;
    // Only lists what would be sent, created and deleted.
    bool DryRun = false;
    // The certificate fingerprint trusted for this run (empty: the
    // connection's).
    LString TrustFingerprint;
    // Empty or null: libcurl's client and the desktop's secret store.
    std::function<std::unique_ptr<FtpClient>()> MakeClient;
    SecretStore* Store = nullptr;
};

// Opens the project, finds the connection and runs the upload. Returns the
// exit code: 0 Success, 1 Failure (also a project that cannot be opened or
// an unknown connection), 130 Canceled.
int RunPublishJob(const PublishJob& job);
