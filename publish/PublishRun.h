#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"
#include "publish/FtpConnection.h"
#include "publish/RemoteListing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class Exception;

class FtpClient;
class SecretStore;
class TProject;

enum class PublishStatus { Success, Canceled, Failure };
enum class UploadChoice { All, Changed };

// What the publishing dialog shows while a run goes on. Every member may be
// left empty.
struct PublishEvents {
    std::function<void(const LString& line)> Log;
    std::function<void(const LString& text)> Status;      // the status line
    std::function<void(const LString& name)> CurrentFile; // empty: cleared
    std::function<void(int64_t sent, int64_t total)> Progress;
    // The number of files the run is about to upload.
    std::function<void(int count)> UploadsPlanned;
};

struct PublishRequest {
    UploadChoice Choice = UploadChoice::Changed;
    // Makes the site first; false (or an error) ends the run as a failure
    // before anything is sent. Empty: the site is taken as it is.
    std::function<bool()> Make;
    // True when the user asked to stop; asked between steps and while a
    // command waits.
    std::function<bool()> PollCancel;
    // A netrc file the password may come from (empty: none).
    LString NetrcFile;
    // The clock; empty: the system's.
    std::function<platform::FileTime()> Now;
    // The text of a failure for the user; empty: its message.
    std::function<LString(const Exception& error)> Describe;
    // TLS is required for this run, whatever the connection says.
    bool RequireTls = false;
    // Connects and lists as usual, but only logs what would be sent,
    // created and deleted; nothing on the server changes.
    bool DryRun = false;
    // The certificate fingerprint trusted for this run instead of the
    // connection's (empty: the connection's).
    LString TrustFingerprint;
};

struct PublishResult {
    PublishStatus Status = PublishStatus::Failure;
    LString Error; // the reason of a failure
    int Uploaded = 0;
    int Unchanged = 0; // left out as unchanged
    int Deleted = 0;   // remote files deleted by the clear-directory rule
    int Refused = 0;   // output names refused as remote names
    // The server refused the login, and the password had been asked for.
    bool LoginRefused = false;
    bool PasswordAsked = false;
    // The fingerprint of a server certificate that was refused as untrusted.
    LString RefusedFingerprint;
};

// One upload of a project's site to the server of one connection: the local
// files are the existing outputs of the entries whose compilation is not
// disabled; with UploadChoice::Changed a file is left out when the server
// lists it with the same size and a later time. Output names with folders
// are uploaded into those folders below the remote directory, which are
// created when missing; a name that would leave the remote directory is
// refused, reported and never sent.
//
// Names in the server's listings that are not plain names of the listed
// folder are logged and left alone. Log lines, status texts and the error
// never hold the password.
//
// Every step goes to the log as "*** " and its text. The run ends as Success,
// Canceled (the cancel poll, a cancelled password prompt, a refused
// directory creation) or Failure (with the error's text).
class PublishRun {
public:
    PublishRun(TProject& project, const FTP_Params& connection, FtpClient& client,
               SecretStore& store, PublishEvents events);
    PublishRun(const PublishRun&) = delete;
    PublishRun& operator=(const PublishRun&) = delete;

    PublishResult Run(const PublishRequest& request);
    // The dialog's Cancel button: aborts the command in progress; the run
    // ends as Canceled at its next check.
    void Cancel();

private:
    struct LocalFile {
        LString Output; // as the project names it
        LString Remote; // with "/" separators, relative to the remote directory
        LString Path;   // the file in the destination folder
        int64_t Size = 0;
        platform::FileTime Time;
    };

    void Steps();
    void Step(const char* key);
    void Log(const LString& line);
    void ShowStatus(const LString& text);
    bool CancelRequested();
    void CheckCancel();
    void Require(bool done);

    void CollectLocalFiles();
    void LoadUploadTable();
    void SetUpClient();
    void EnterRemoteDirectory();
    void CreateRemoteDirectory(const std::vector<LString>& levels);
    std::vector<RemoteFile> ListCurrent();
    void ListSubFolders();
    void AddRemote(const std::vector<RemoteFile>& files, const LString& folder);
    std::vector<bool> FilesToUpload();
    bool NeedsUpload(const LocalFile& file);
    void ClearDirectory(const std::vector<bool>& upload);
    void MakeMissingFolders(const std::vector<bool>& upload);
    void UploadFiles(const std::vector<bool>& upload);
    void UploadOne(const LocalFile& file);
    bool Recodes(const LocalFile& file) const;
    LString RecodedBytes(const LocalFile& file) const;
    void Store(const LString& localPath, const LString& remoteName, int64_t size);
    platform::FileTime Now() const;

    void AttachClient();
    void DetachClient();

    TProject& FProject;
    FTP_Params FConnection;
    FtpClient& FClient;
    SecretStore& FStore;
    PublishEvents FEvents;
    const PublishRequest* FRequest = nullptr;

    bool FCancelRequested = false;
    bool FSilentDirChanges = true;
    bool FDirChangeFailed = false;
    bool FFailureLogged = false;
    bool FConnecting = false;
    bool FRemoteMissing = false; // a dry run found no remote directory
    std::vector<LString>* FListLines = nullptr;
    int64_t FProgressTotal = 0;

    LString FRemoteDirectory; // "/a/b", empty when not set
    LString FBase;            // the remote directory as the server names it
    LString FUploadTable;     // empty: no recoding
    std::vector<LocalFile> FLocal;
    std::vector<RemoteFile> FRemoteTop;                  // the listing of the remote directory
    std::unordered_map<std::string, RemoteFile> FRemote; // by remote name
    std::vector<LString> FMissingFolders;
    PublishResult FResult;
};

// "\" turned into "/", with a leading "/" (empty stays empty).
LString RemoteDirectoryPath(const LString& directory);
