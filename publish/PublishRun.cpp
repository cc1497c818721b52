/*
 * Uploads a project's generated files to one FTP server. Steps gathers the local files into
 * FLocal, prepares the client and the password, connects, and reads the server's listings into
 * FRemote; comparing the two gives one flag per FLocal entry, and the clearing, folder and upload
 * stages follow those flags. The FtpClient reports back through handlers that share the run's
 * state: the listing lines, the outcome of the last directory change, the cancel request. Stages
 * stop the run by throwing, and Run turns what was thrown into the result. The order matters,
 * since later stages read members that earlier ones fill.
 */
#include "publish/PublishRun.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "html/Charset.h"
#include "project/OutputName.h"
#include "project/Project.h"
#include "publish/FtpClient.h"
#include "publish/FtpPassword.h"
#include "publish/RemoteName.h"

#include <algorithm>
#include <set>

namespace {

// Ends the run as Canceled.
struct RunCanceled {};

LString StepText(const char* key) {
    return "*** " + MesName(key);
}

// The upper-cased extension of the last component of a remote name.
LString Extension(const LString& remote) {
    const std::string_view name = remote.View();
    // The folder part is cut off first, so that a dot in a folder name does not count:
    // "a.b/readme" has no extension, while "a/x.tar.gz" gives "GZ".
    const size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot == std::string_view::npos)
        return LString();
    return LString(last.substr(dot + 1)).UpperCase();
}

// A name from the server with its control bytes as "\xNN", for the log.
LString Shown(const LString& name) {
    static const char digits[] = "0123456789ABCDEF";
    LString shown;
    for (const char c : name.View()) {
        // Where char is signed, a byte such as 0xE4 would be negative and pass the test for less
        // than 32; as unsigned it is 228 and stays as it is.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) {
            shown += "\\x";
            // The high half of the byte, then the low half: a line feed (10) has 0 and 10 and
            // becomes "\x0A".
            shown += digits[b >> 4];
            shown += digits[b & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// Extension has already upper-cased its result, so these two spellings also cover "Html" and
// "htm".
bool IsHtmlExtension(const LString& extension) {
    return extension == "HTM" || extension == "HTML";
}

// "a/b/c.html" gives "a" and "a/b".
void AddFolders(const LString& remote, std::set<std::string>& folders) {
    const std::string_view name = remote.View();
    // Each "/" ends one folder prefix, so a name without "/" adds nothing. The set drops the
    // repeats that files of the same folder bring.
    for (size_t slash = name.find('/'); slash != std::string_view::npos;
         slash = name.find('/', slash + 1))
        folders.insert(std::string(name.substr(0, slash)));
}

// "a/b" gives "a"; a top-level "a" gives an empty string, by which ListSubFolders knows that the
// folder lies directly in the remote directory.
LString ParentFolder(const LString& folder) {
    const size_t slash = folder.View().rfind('/');
    return slash == std::string_view::npos ? LString() : LString(folder.View().substr(0, slash));
}

// The path without a trailing "/" (the root stays "/").
LString WithoutTrailingSlash(LString path) {
    // LString counts its characters from 1, so path[path.Length()] is the last one. The length
    // test keeps "/" from becoming empty.
    while (path.Length() > 1 && path[path.Length()] == '/')
        path.SetLength(path.Length() - 1);
    return path;
}

// The levels of "/a/b": "/a", "/a/b".
std::vector<LString> Levels(const LString& path) {
    std::vector<LString> levels;
    LString level;
    const int count = path.FieldCount('/');
    for (int n = 1; n <= count; ++n) {
        const LString part = path.Field('/', n);
        // Leading, trailing and doubled slashes give empty fields. Skipping them makes "/a//b/"
        // yield "/a" and "/a/b", and "/" yield no level at all.
        if (part.IsEmpty())
            continue;
        level += "/";
        level += part;
        levels.push_back(level);
    }
    return levels;
}

// A file in the temporary folder that holds one recoded upload and is
// deleted when the object goes away, however the upload ended.
class TemporaryUpload {
public:
    TemporaryUpload(const LString& bytes, const LString& fileName) {
        const LString folder = platform::TempFolder();
        if (!platform::MakeTempFile(folder, "mupl", FPath))
            throw EDos(platform::LastError(), folder + "\\mupl(" + fileName + ")");
        platform::File file;
        // Close belongs to the condition: its failure counts like a failed write, and the file,
        // opened with ShareNone, has to be closed before the client can read it by its path.
        if (!file.Open(FPath, platform::Creation::TruncateExisting, platform::AccessWrite,
                       platform::ShareNone) ||
            !file.Write(bytes.Data(), static_cast<size_t>(bytes.Length())) || !file.Close())
            throw EDos(platform::LastError(), FPath + "(" + fileName + ")");
    }
    ~TemporaryUpload() {
        if (!FPath.IsEmpty())
            platform::DeleteFile(FPath);
    }
    // A copy would delete the same file a second time, possibly while the other object still needs
    // it.
    TemporaryUpload(const TemporaryUpload&) = delete;
    TemporaryUpload& operator=(const TemporaryUpload&) = delete;

    const LString& Path() const { return FPath; }

private:
    LString FPath;
};

} // namespace

LString RemoteDirectoryPath(const LString& directory) {
    if (directory.IsEmpty())
        return directory;
    LString path = directory;
    for (int i = 0; i < path.Length(); ++i)
        if (path.MutableData()[i] == '\\')
            path.MutableData()[i] = '/';
    // The index counts from 1, unlike MutableData above, so this is the first character; the early
    // return guarantees that there is one. "www\site" ends up as "/www/site".
    if (path[1] != '/')
        path = "/" + path;
    return path;
}

// The connection is copied, so later edits to the caller's settings do not reach the run. The
// project, the client and the store are held by reference and must outlive this object.
PublishRun::PublishRun(TProject& project, const FTP_Params& connection, FtpClient& client,
                       SecretStore& store, PublishEvents events)
    : FProject(project), FConnection(connection), FClient(client), FStore(store),
      FEvents(std::move(events)) {}

void PublishRun::Cancel() {
    // The flag is set before the abort, so that the failure of the aborted command finds it in
    // OnFailure and Require and counts as a cancel, not as an error. A Cancel that comes before
    // Run is lost, because Run clears the flag.
    FCancelRequested = true;
    FClient.Abort();
}

// The object can be run again: the state of the previous run is reset first, except for the upload
// table, which LoadUploadTable clears. Errors derived from std::exception do not leave Steps as
// exceptions but end up in the result's status and error text.
PublishResult PublishRun::Run(const PublishRequest& request) {
    // Points at the caller's object and so is valid only during this call. CancelRequested and Now
    // test it for null.
    FRequest = &request;
    FResult = PublishResult();
    FCancelRequested = false;
    FFailureLogged = false;
    FConnecting = false;
    FRemoteMissing = false;
    FSilentDirChanges = true;
    FDirChangeFailed = false;
    FRemoteDirectory.Clear();
    FBase.Clear();
    FLocal.clear();
    FRemoteTop.clear();
    FRemote.clear();
    FMissingFolders.clear();
    AttachClient();
    try {
        Steps();
        FResult.Status = PublishStatus::Success;
    } catch (const RunCanceled&) {
        FResult.Status = PublishStatus::Canceled;
    } catch (const Exception& error) {
        FResult.Status = PublishStatus::Failure;
        FResult.Error = request.Describe ? request.Describe(error) : error.Message();
        // FConnecting is still true only when Connect itself did not finish, so an error of a
        // later step is not taken for a refused login. Pos counts from 1, and 0 means that the
        // text was not found.
        FResult.LoginRefused = FConnecting && error.Message().Pos(MesName("FtpLoginDenied")) > 0;
        if (FConnecting)
            FResult.RefusedFingerprint = FClient.RefusedFingerprint();
    } catch (const std::exception& error) {
        FResult.Status = PublishStatus::Failure;
        FResult.Error = LString(error.what());
    }

    // Refused names do not stop the upload: the other files are sent, and only then does the run
    // turn into a failure that tells how many names were left out.
    if (FResult.Status == PublishStatus::Success && FResult.Refused > 0) {
        FResult.Status = PublishStatus::Failure;
        FResult.Error = FormatMes(MesName("FtpNamesRefused"), LString(FResult.Refused));
        Step("DisconnectFTP");
        FClient.Disconnect();
    } else if (FResult.Status != PublishStatus::Failure) {
        // A canceled run comes here too, even when it was canceled before connecting, for instance
        // at the password prompt.
        Step("DisconnectFTP");
        FClient.Disconnect();
        Step(FResult.Status == PublishStatus::Success ? "Success" : "Canceled");
    } else if (FClient.IsConnected()) {
        FClient.Disconnect();
    }
    // OnFailure may have logged this line already, when the command failed; FFailureLogged keeps
    // it from appearing twice.
    if (FResult.Status == PublishStatus::Failure && !FFailureLogged)
        Step("Failure");
    // The text may come from the caller's Describe or from the server, so the password is taken
    // out here, after all the places that set the error.
    FResult.Error = FClient.WithoutPassword(FResult.Error);
    if (FEvents.CurrentFile)
        FEvents.CurrentFile(LString());
    if (FEvents.Progress)
        FEvents.Progress(0, 0);
    // The handlers capture this object, while the client belongs to the caller and may live
    // longer. They stay attached until now because disconnecting still reports through them.
    DetachClient();
    FRequest = nullptr;
    return FResult;
}

void PublishRun::Steps() {
    // Making the site comes first, because CollectLocalFiles looks at the output files on disk and
    // takes their sizes and times.
    if (FRequest->Make && !FRequest->Make())
        throw Exception(MesName("PublishNotMade"));
    CollectLocalFiles();
    LoadUploadTable();
    SetUpClient();

    Step("ConnectFTP");
    // Stays true when Connect throws or Require fails, which is how Run recognizes a connection
    // error.
    FConnecting = true;
    Require(FClient.Connect());
    FConnecting = false;

    EnterRemoteDirectory();

    Step("GetFilesList");
    // In a dry run without the remote directory the client stands in some other folder, whose
    // listing would be misleading. FRemote stays empty instead, so all local files count as new.
    if (!FRemoteMissing) {
        FRemoteTop = ListCurrent();
        AddRemote(FRemoteTop, LString());
        ListSubFolders();
    }

    // Decided before anything is deleted: FRemote keeps showing the server as it was listed, and
    // the stages below work from this one decision. upload[i] belongs to FLocal[i].
    const std::vector<bool> upload = FilesToUpload();
    if (FEvents.UploadsPlanned)
        FEvents.UploadsPlanned(static_cast<int>(std::count(upload.begin(), upload.end(), true)));
    Step("ClearingDirectory");
    if (FConnection.ClearDirectory)
        ClearDirectory(upload);

    Step(FRequest->Choice == UploadChoice::All ? "UploadAllFiles" : "UploadChangedFiles");
    // The folders have to exist before files are stored in them.
    MakeMissingFolders(upload);
    UploadFiles(upload);
}

void PublishRun::Step(const char* key) {
    ShowStatus(MesName(key));
    Log(StepText(key));
}

void PublishRun::Log(const LString& line) {
    if (FEvents.Log)
        FEvents.Log(FClient.WithoutPassword(line));
}

void PublishRun::ShowStatus(const LString& text) {
    if (FEvents.Status)
        FEvents.Status(FClient.WithoutPassword(text));
}

bool PublishRun::CancelRequested() {
    // Once the poll has said yes, the answer is kept and the caller is not asked again. The client
    // asks through here as well, while a command waits.
    if (!FCancelRequested && FRequest && FRequest->PollCancel && FRequest->PollCancel())
        FCancelRequested = true;
    return FCancelRequested;
}

void PublishRun::CheckCancel() {
    // RunCanceled is not derived from Exception, so Run's handlers for errors do not catch it.
    if (CancelRequested())
        throw RunCanceled();
}

// A command that returned false was handled by the failure event: either the
// run was cancelled, or the client had nothing more to say.
void PublishRun::Require(bool done) {
    // The cancel check comes first, so a command that failed because it was aborted ends the run
    // as Canceled. It also makes each successful command a point where the run can stop.
    CheckCancel();
    if (!done)
        throw Exception(MesName("FtpFailed") + ": " + FClient.LastReply());
}

platform::FileTime PublishRun::Now() const {
    return FRequest && FRequest->Now ? FRequest->Now() : platform::Now();
}

// ------------------------------------------------------------ the client

void PublishRun::AttachClient() {
    FClient.OnStatus = [this](const LString& text) { ShowStatus(text); };
    FClient.OnListLine = [this](const LString& line) {
        // The listing parser gets the raw line; only the copy for the log is changed.
        if (FListLines)
            FListLines->push_back(line);
        // Server text: no control bytes reach the log (a terminal would
        // obey them).
        LString shown = line;
        shown.ControlsToSpaces();
        Log(shown);
    };
    FClient.OnFailure = [this](FtpCommand command, bool& handled) {
        // While directory changes are silent, a failure is an expected answer to "does this folder
        // exist": it is noted in FDirChangeFailed for the caller and not logged as an error.
        if (command == FtpCommand::ChangeDir && FSilentDirChanges) {
            FDirChangeFailed = true;
            handled = true;
            return;
        }
        // The failure of an aborted command is not reported; the next CheckCancel ends the run.
        if (FCancelRequested) {
            handled = true;
            return;
        }
        if (!FFailureLogged) {
            FFailureLogged = true;
            Log(StepText("Failure"));
        }
    };
    FClient.OnSuccess = [this](FtpCommand command) {
        // Without this reset, one failed probe would make the next successful change look failed.
        // Code that tests FDirChangeFailed relies on it to describe the latest ChangeDir.
        if (command == FtpCommand::ChangeDir)
            FDirChangeFailed = false;
    };
    FClient.OnPacketSent = [this](int64_t sent) {
        if (FEvents.Progress)
            FEvents.Progress(sent, FProgressTotal);
    };
    FClient.PollCancel = [this] { return CancelRequested(); };
    FClient.OnWarning = [this](const LString& text) {
        ShowStatus(text);
        Log(text);
    };
}

void PublishRun::DetachClient() {
    FClient.OnStatus = nullptr;
    FClient.OnListLine = nullptr;
    FClient.OnFailure = nullptr;
    FClient.OnSuccess = nullptr;
    FClient.OnPacketSent = nullptr;
    FClient.PollCancel = nullptr;
    FClient.OnWarning = nullptr;
}

// ------------------------------------------------ before connecting

void PublishRun::CollectLocalFiles() {
    FLocal.clear();
    struct Output {
        LString name;
        LString source;
    };
    std::vector<Output> outputs;
    for (int i = 0; i < FProject.EntryCount(); ++i) {
        const LString source = FProject.EntryPath(i);
        if (!FProject.IsCompileDisabled(source))
            outputs.push_back({FProject.GetOutputName(source), source});
    }
    // Ordered without regard to case, with ties settled by the bytes: "b", "a", "A" become "A",
    // "a", "b". Identical names thus stand side by side, as std::unique needs, and names that
    // differ only in case are both kept.
    std::stable_sort(outputs.begin(), outputs.end(), [](const Output& a, const Output& b) {
        const int order = CompareNoCase(a.name.View(), b.name.View());
        return order != 0 ? order < 0 : a.name.View() < b.name.View();
    });
    // Of several entries with the same output name the first in project order stays, because the
    // sort is stable.
    outputs.erase(std::unique(outputs.begin(), outputs.end(),
                              [](const Output& a, const Output& b) { return a.name == b.name; }),
                  outputs.end());

    const LString dest = FProject.GetDestFolder();
    for (const Output& output : outputs) {
        LocalFile file;
        if (!RemoteNameFor(output.name, file.Remote)) {
            // Counted and logged here; Run later makes the whole run a failure because of it.
            ++FResult.Refused;
            Log(StepText("FtpUnsafeRemoteName") + ": " + output.name);
            continue;
        }
        file.Output = output.name;
        LString local = output.name;
        for (int i = 0; i < local.Length(); ++i)
            if (local.MutableData()[i] == '/')
                local.MutableData()[i] = '\\';
        file.Path = OutputFilePath(dest, local, output.source);
        platform::FileInfo info;
        // An output that does not exist is left out silently: it counts neither as refused nor as
        // unchanged.
        if (!platform::Stat(file.Path, info) || info.isFolder)
            continue;
        file.Size = info.size;
        file.Time = info.writeTime;
        FLocal.push_back(std::move(file));
    }
}

void PublishRun::LoadUploadTable() {
    FUploadTable.Clear();
    const LString& name = FConnection.RecodeCharset;
    if (name.IsEmpty())
        return;
    // Checked before the name is used to find the table's file.
    if (!IsPlainCharsetName(name))
        throw Exception(MesName("BadCharsetName") + ": " + name);
    LString table;
    if (!LoadCharsetTable(name, table))
        throw EDos(platform::ErrorFileNotFound, CharsetTablePath(name));
    // The loaded table leads from the connection's set to the program's; sending needs the
    // opposite direction.
    FUploadTable = InvertCharsetTable(table);
}

void PublishRun::SetUpClient() {
    CheckFtpParams(FConnection);
    FClient.SetHost(FConnection.Server);
    FClient.SetUser(FConnection.UserName);
    FClient.SetPort(FConnection.Port);
    FClient.SetTimeout(FConnection.Timeout * 1000);
    FClient.SetProxy(FConnection.UseProxy ? FConnection.ProxyServer : LString(),
                     FConnection.ProxyPort);
    // The request can only tighten this: it cannot switch off TLS that the connection requires.
    FClient.SetRequireTls(FConnection.RequireTls || FRequest->RequireTls);
    FClient.SetTrustedFingerprint(FRequest->TrustFingerprint.IsEmpty()
                                      ? FConnection.TrustedFingerprint
                                      : FRequest->TrustFingerprint);

    const PasswordPrompt prompt = [this](const FTP_Params& params, SecretText& password) {
        const LString login = params.UserName + "@" + params.Server;
        // Set even when the user then cancels the prompt, so the caller can tell a typed password
        // from a stored one.
        FResult.PasswordAsked = true;
        switch (UserInterface().AskPassword(params.Description, login, password)) {
        case UiHost::PasswordAnswer::Ok:
            return true;
        case UiHost::PasswordAnswer::Cancelled:
            return false;
        case UiHost::PasswordAnswer::Unavailable:
            break;
        }
        // Reached when no prompt can be shown. This is a failure, while returning false above
        // means that the user gave up, which ends the run as Canceled.
        throw Exception(MesName("FtpNoPassword") + ": " + login);
    };
    FtpLogin login;
    if (!ObtainFtpPassword(FConnection, FStore, prompt, login, FRequest->NetrcFile))
        throw RunCanceled();
    ApplyFtpLogin(FClient, login);
    // The prompt may have been open for long; a cancel made meanwhile takes effect before the
    // connection is opened.
    CheckCancel();
}

// ------------------------------------------------- the remote directory

void PublishRun::EnterRemoteDirectory() {
    FRemoteDirectory = RemoteDirectoryPath(FConnection.RemoteDirectory);
    if (FRemoteDirectory.IsEmpty())
        return;
    Step("SetDirectory");
    // The returned value is not used: the change is silent here, and the handlers leave the
    // outcome in FDirChangeFailed.
    FClient.ChangeDir(FRemoteDirectory);
    CheckCancel();
    if (!FDirChangeFailed)
        return;

    // Find the first level that cannot be entered.
    const std::vector<LString> levels = Levels(FRemoteDirectory);
    // For "/a/b/c" on a server that has only "/a", the loop stops at failing = 1 ("/a/b"). The
    // client then goes back to "/a", whose listing shows whether "b" exists.
    size_t failing = 0;
    for (; failing < levels.size(); ++failing) {
        FClient.ChangeDir(levels[failing]);
        CheckCancel();
        if (FDirChangeFailed)
            break;
    }
    if (failing == levels.size())
        return; // entered level by level
    FClient.ChangeDir(failing == 0 ? LString("/") : levels[failing - 1]);
    CheckCancel();
    if (FDirChangeFailed)
        throw RunCanceled();

    // Takes the last component: with "/a" (length 2) before "/a/b" it starts at position 4, the
    // "b". For the first level it starts at position 2, after the "/". The count is only an upper
    // limit.
    const LString name = levels[failing].SubString(
        (failing == 0 ? 0 : levels[failing - 1].Length()) + 2, levels[failing].Length());
    Step("GetFilesList");
    bool listed = false;
    for (const RemoteFile& file : ListCurrent())
        listed = listed || file.Name == name;
    if (!listed) {
        if (FRequest->DryRun) {
            Log(FormatMes(MesName("DryRunCreate"), FRemoteDirectory));
            FRemoteMissing = true;
            return;
        }
        if (!UserInterface().AskYesNo(FormatMes(40, FRemoteDirectory), true))
            throw RunCanceled();
        CreateRemoteDirectory(levels);
        return;
    }
    // The name is listed and yet could not be entered. The change is tried again with silence off,
    // so that this time a failure is reported and ends the run.
    FSilentDirChanges = false;
    Require(FClient.ChangeDir(FRemoteDirectory));
}

// Enters the levels that exist and makes the rest, from the top down. At the end the client stands
// in the last level, which is the folder that Steps lists next.
void PublishRun::CreateRemoteDirectory(const std::vector<LString>& levels) {
    bool creating = false;
    for (const LString& level : levels) {
        LString current;
        if (!creating) {
            FClient.ChangeDir(level);
            CheckCancel();
            const bool entered = !FDirChangeFailed;
            Require(FClient.CurrentDir(current));
            // A level counts as existing only if the server also names it as the current
            // directory; the reply may end in "/". From the first level that fails this test, the
            // lower ones are created without trying them.
            if (entered && WithoutTrailingSlash(current) == level)
                continue;
            creating = true;
        }
        Require(FClient.MakeDir(level));
        FClient.ChangeDir(level);
        CheckCancel();
        Require(FClient.CurrentDir(current));
        // The silent ChangeDir above reports no failure, so the server's own answer decides
        // whether the new folder was really entered.
        if (WithoutTrailingSlash(current) != level)
            throw Exception(MesName("Can't create directory") + ": " + level);
        Log(FormatMes(MesName("RemoteFolderCreated"), level));
    }
}

// ------------------------------------------------------------ listings

std::vector<RemoteFile> PublishRun::ListCurrent() {
    std::vector<LString> lines;
    platform::FileTime requested;
    for (;;) {
        requested = Now();
        const int year = platform::ToDateTime(requested, false).year;
        lines.clear();
        FListLines = &lines;
        const bool listed = FClient.List();
        FListLines = nullptr;
        Require(listed);
        // The listing is read relative to the date of the request. If the year changed while it
        // was running, say from 23:59:59 on December 31, dates without a year could be read
        // wrongly, so it is requested again.
        if (platform::ToDateTime(Now(), false).year == year)
            break;
        Step("Happy New Year!");
    }
    std::vector<RemoteFile> files =
        ParseRemoteListing(lines, platform::ToDateTime(requested, false));
    const auto unusable =
        std::remove_if(files.begin(), files.end(), [this](const RemoteFile& file) {
            if (IsPlainListedName(file.Name))
                return false;
            Log(StepText("FtpUnsafeListedName") + ": " + Shown(file.Name));
            return true;
        });
    files.erase(unusable, files.end());
    return files;
}

void PublishRun::AddRemote(const std::vector<RemoteFile>& files, const LString& folder) {
    for (const RemoteFile& file : files) {
        RemoteFile entry = file;
        if (!folder.IsEmpty())
            entry.Name = folder + "/" + file.Name;
        // The key is built before emplace moves the entry, since std::move alone moves nothing. If
        // a name is listed twice, the first entry stays.
        FRemote.emplace(entry.Name.ToStdString(), std::move(entry));
    }
}

// The folders of output names: the ones missing on the server are noted
// for creation; with "Changed" the others are listed too, so that their
// files are compared like the others.
void PublishRun::ListSubFolders() {
    FMissingFolders.clear();
    std::set<std::string> folders;
    for (const LocalFile& file : FLocal)
        AddFolders(file.Remote, folders);
    if (folders.empty())
        return;
    // Folder names are relative, so the client has to return to a fixed place after each visit.
    // Without a configured directory, that is the one the server reports now.
    if (FRemoteDirectory.IsEmpty())
        Require(FClient.CurrentDir(FBase));
    else
        FBase = FRemoteDirectory;

    std::set<std::string> missing;
    // The set is sorted, so "a" comes before "a/b" and a parent's fate is known before its
    // children are looked at. FMissingFolders gets the same order, which MakeMissingFolders needs.
    for (const std::string& name : folders) {
        const LString folder(name);
        const LString parent = ParentFolder(folder);
        bool exists = !missing.count(parent.ToStdString());
        // A top-level folder can be looked up in the listing already read; a deeper one has to be
        // entered to find out. With "All" the top-level lookup is enough, and no visit is made.
        if (exists && parent.IsEmpty()) {
            const auto listed = FRemote.find(name);
            exists = listed != FRemote.end() && listed->second.IsDirectory;
        }
        const bool compare = FRequest->Choice == UploadChoice::Changed;
        if (exists && (compare || !parent.IsEmpty())) {
            // Only the probe is silent. Failures of the listing and of the way back to FBase are
            // real errors.
            FSilentDirChanges = true;
            FClient.ChangeDir(folder);
            CheckCancel();
            exists = !FDirChangeFailed;
            FSilentDirChanges = false;
            if (exists) {
                if (compare) {
                    Log(StepText("GetFilesList") + " " + folder);
                    AddRemote(ListCurrent(), folder);
                }
                Require(FClient.ChangeDir(FBase));
            }
        }
        if (!exists) {
            missing.insert(name);
            FMissingFolders.push_back(folder);
        }
    }
}

// --------------------------------------------------------- the uploads

std::vector<bool> PublishRun::FilesToUpload() {
    std::vector<bool> upload;
    upload.reserve(FLocal.size());
    for (const LocalFile& file : FLocal) {
        // With "All" the comparison is skipped, and with it the reading and recoding of files just
        // to learn their size.
        const bool needed = FRequest->Choice == UploadChoice::All || NeedsUpload(file);
        if (!needed)
            ++FResult.Unchanged;
        upload.push_back(needed);
    }
    return upload;
}

// Unless the server lists the file with the same size and a later time. The
// size of a recoded file is the size of what would be sent.
bool PublishRun::NeedsUpload(const LocalFile& file) {
    const auto found = FRemote.find(file.Remote.ToStdString());
    if (found == FRemote.end() || found->second.IsDirectory)
        return true;
    const RemoteFile& remote = found->second;
    // An equal time also means upload: with a local time of 1000, a remote 1000 is sent again, and
    // only from 1001 on does the size decide. The time comes first because the size may need the
    // whole file recoded.
    if (remote.Seconds() <= file.Time.seconds)
        return true;
    const int64_t size = Recodes(file) ? RecodedBytes(file).Length() : file.Size;
    return remote.Size != size;
}

void PublishRun::ClearDirectory(const std::vector<bool>& upload) {
    std::vector<LString> names;
    // "All" deletes the files listed directly in the remote directory, including ones the project
    // does not know; subfolders are left alone. "Changed" deletes only the remote copies that are
    // about to be replaced.
    if (FRequest->Choice == UploadChoice::All) {
        for (const RemoteFile& file : FRemoteTop)
            if (!file.IsDirectory)
                names.push_back(file.Name);
    } else {
        for (size_t i = 0; i < FLocal.size(); ++i) {
            const auto found = FRemote.find(FLocal[i].Remote.ToStdString());
            if (upload[i] && found != FRemote.end() && !found->second.IsDirectory)
                names.push_back(FLocal[i].Remote);
        }
    }
    for (const LString& name : names) {
        if (FRequest->DryRun)
            Log(FormatMes(MesName("DryRunDelete"), Shown(name)));
        else
            Require(FClient.Delete(name));
        // A dry run counts too, so the result tells what would have been deleted.
        ++FResult.Deleted;
    }
}

void PublishRun::MakeMissingFolders(const std::vector<bool>& upload) {
    std::set<std::string> needed;
    for (size_t i = 0; i < FLocal.size(); ++i)
        if (upload[i])
            AddFolders(FLocal[i].Remote, needed);
    // Goes through the list in its own order, parents before children, and skips folders that no
    // file to be sent needs.
    for (const LString& folder : FMissingFolders) {
        if (!needed.count(folder.ToStdString()))
            continue;
        if (FRequest->DryRun) {
            Log(FormatMes(MesName("DryRunCreate"), folder));
            continue;
        }
        Require(FClient.MakeDir(folder));
        Log(FormatMes(MesName("RemoteFolderCreated"), folder));
    }
}

void PublishRun::UploadFiles(const std::vector<bool>& upload) {
    for (size_t i = 0; i < FLocal.size(); ++i) {
        CheckCancel();
        if (upload[i])
            UploadOne(FLocal[i]);
    }
}

void PublishRun::UploadOne(const LocalFile& file) {
    if (FEvents.CurrentFile)
        FEvents.CurrentFile(file.Output);
    if (FRequest->DryRun) {
        ++FResult.Uploaded;
        Log(FormatMes(MesName("DryRunUpload"), file.Output));
        return;
    }
    if (Recodes(file)) {
        const LString bytes = RecodedBytes(file);
        // Has to live until Store returns, since the client reads the file by its path. The
        // destructor then deletes it, also when Store throws.
        const TemporaryUpload temporary(bytes, file.Output);
        Store(temporary.Path(), file.Remote, bytes.Length());
    } else {
        Store(file.Path, file.Remote, file.Size);
    }
    // Reached only after a successful Store, because Require throws otherwise.
    ++FResult.Uploaded;
    Log(FormatMes(41, file.Output));
}

void PublishRun::Store(const LString& localPath, const LString& remoteName, int64_t size) {
    // Set before the transfer: OnPacketSent knows only the bytes sent and takes the total from
    // here. For a recoded file it is the recoded size.
    FProgressTotal = size;
    if (FEvents.Progress)
        FEvents.Progress(0, size);
    Require(FClient.Store(localPath, remoteName));
}

bool PublishRun::Recodes(const LocalFile& file) const {
    // NeedsUpload and UploadOne both ask here, so the size that is compared is that of the bytes
    // that would be sent.
    if (FUploadTable.IsEmpty())
        return false;
    const LString extension = Extension(file.Remote);
    return (extension == "TXT" && FConnection.RecodeText) ||
           (IsHtmlExtension(extension) && FConnection.RecodeHtml);
}

// The file brought into the program's character set (HTML, from the set it
// declares), its declaration naming the connection's set, recoded into that.
LString PublishRun::RecodedBytes(const LocalFile& file) const {
    LString text;
    if (!platform::ReadWholeFile(file.Path, text))
        throw EDos(platform::LastError(), file.Path);
    // Has to come before the declaration is replaced, as it reads the old character set from it. A
    // text file skips this and is taken to be in the program's set already.
    if (IsHtmlExtension(Extension(file.Remote)))
        RecodeFromDeclaredCharset(text);
    ReplaceDeclaredCharset(text, FConnection.RecodeCharset);
    text.Recode(FUploadTable);
    return text;
}
