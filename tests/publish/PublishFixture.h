#pragma once

#include "common/Config.h"
#include "platform/FileSystem.h"
#include "project/Project.h"
#include "publish/CurlFtpClient.h"
#include "publish/PublishRun.h"
#include "tests/common/ProgramFolder.h"
#include "tests/publish/FtpTestServer.h"
#include "tests/publish/MemorySecretStore.h"
#include "tests/publish/RecordingUi.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A user interface whose questions and password prompt answer as preset.
class PublishUi : public RecordingUi {
public:
    bool Answer = true;
    std::vector<std::string> Questions;
    PasswordAnswer PasswordReply = PasswordAnswer::Unavailable;
    std::string TypedPassword;
    std::vector<std::string> PasswordLogins;

    bool AskYesNo(const LString& text, bool defaultYes) override {
        Questions.push_back(text.ToStdString());
        return Answer;
    }
    PasswordAnswer AskPassword(const LString& connection, const LString& login,
                               SecretText& password) override {
        PasswordLogins.push_back(login.ToStdString());
        if (PasswordReply == PasswordAnswer::Ok)
            password = SecretText(TypedPassword);
        return PasswordReply;
    }
};

// Sets the last-write time of a native path.
inline void SetTime(const std::string& native, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0) << native;
}

// A file of the repository's data/ folder.
inline std::string Shipped(const std::string& name) {
    LString bytes;
    EXPECT_TRUE(platform::ReadWholeFile(
        platform::FromNativePath(std::string(ZIMRA_SOURCE_DATA) + "/" + name), bytes))
        << name;
    return bytes.ToStdString();
}

inline int64_t NowSeconds() {
    return platform::Now().seconds;
}

// A program folder with the shipped messages and a few shipped tables, a
// project folder "site" whose destination is "out", a temporary folder of
// its own (TMPDIR), and the loopback server.
class PublishTest : public ::testing::Test {
protected:
    explicit PublishTest(FtpTestServer::Options options = {})
        : FTmpDir("TMPDIR", temp.Native()), FPassword("ZIMRA_FTP_PASSWORD", std::nullopt),
          server(options) {
        program.WriteConfig("MesFile=english.mes\r\nCharSet=windows-1251\r\n");
        LoadConfig();
        for (const char* table : {"koi8-r.chs", "iso-8859-5.chs"})
            program.folder.Write(table, Shipped(table));
        program.LoadMessageFile(Shipped("english.mes"), "english.mes");
    }
    ~PublishTest() override { platform::SetCurrentFolder(FSavedFolder); }

    // The project file site/site.zmp with these entry lines (CR LF after
    // each) and the destination "out".
    TProject& Project(const std::vector<std::string>& entries) {
        std::string text;
        for (const std::string& entry : entries)
            text += entry + "\r\n";
        site.Write("site.zmp", text + "*DST=out\r\n");
        site.Write("out/.keep", "");
        std::filesystem::remove(site.Native("out/.keep"));
        project = std::make_unique<TProject>(site.ProgramPath("site.zmp"));
        return *project;
    }

    // A connection to the test server with the right password typed.
    FTP_Params Connection(const std::string& remoteDirectory = "pub") const {
        FTP_Params params;
        params.Description = "test server";
        params.Server = "127.0.0.1";
        params.UserName = FtpTestServer::User;
        params.Password = SecretText(FtpTestServer::Password);
        params.Port = server.Port();
        params.Timeout = 10;
        params.RemoteDirectory = LString(remoteDirectory);
        return params;
    }

    // An output file of the made site, with its time.
    void Output(const std::string& name, const std::string& bytes, int64_t time = 0) {
        site.Write("out/" + name, bytes);
        if (time)
            SetTime(site.Native("out/" + name), time);
    }
    // A file already on the server, below its root.
    void Remote(const std::string& name, const std::string& bytes, int64_t time = 0) {
        server.Root().Write(name, bytes);
        if (time)
            SetTime(server.Root().Native(name), time);
    }

    PublishResult Publish(const FTP_Params& params, UploadChoice choice,
                          std::function<void(PublishRequest&)> adjust = nullptr) {
        CurlFtpClient client;
        PublishEvents events;
        events.Log = [this](const LString& line) { log.push_back(line.ToStdString()); };
        events.Progress = [this](int64_t sent, int64_t total) {
            if (sent > 0)
                ++progressEvents;
        };
        PublishRequest request;
        request.Choice = choice;
        if (adjust)
            adjust(request);
        PublishRun run(*project, params, client, store, events);
        return run.Run(request);
    }

    // The log lines that are steps ("*** ...").
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const std::string& line : log)
            if (line.rfind("*** ", 0) == 0)
                steps.push_back(line.substr(4));
        return steps;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }
    // Every file below a folder, relative paths, sorted.
    static std::vector<std::string> Tree(const ScratchFolder& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Native()))
            names.push_back(std::filesystem::relative(entry.path(), folder.Native()).string() +
                            (entry.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    ProgramFolder program;
    ScratchFolder site;
    ScratchFolder temp;

private:
    LString FSavedFolder = platform::CurrentFolder();
    ScopedEnvironment FTmpDir;
    ScopedEnvironment FPassword;

protected:
    PublishUi ui;
    MemorySecretStore store;
    FtpTestServer server;
    std::unique_ptr<TProject> project;
    std::vector<std::string> log;
    int progressEvents = 0;
};
