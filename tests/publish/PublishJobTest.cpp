// The headless publishing job: the project, the connection by its
// description, the make step and the exit codes.
#include "publish/PublishJob.h"
#include "common/Messages.h"
#include "project/CurrentProject.h"
#include "tests/publish/PublishFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Runs the publishing job against a test FTP server and checks its exit code, its log and what
// reached the server's folder. The constructor writes a project whose connection record has no
// password, so the tests that need a login put one into the environment first. RunJob builds a job
// from the test's callbacks and gathers its lines in log, and LastLine reads the closing one back.
// The codes met here are 0 for success, 1 for a failure and 130 for a cancelled job.
class PublishJobTest : public PublishTest {
protected:
    PublishJobTest() {
        FTP_Params params = Connection("pub");
        params.Description = "Test Server";
        // The record is stored without a password, so the job has to find one elsewhere when it
        // runs.
        params.Password.Clear();
        // The first line is an entry, source then output. The starred lines are settings: DST
        // names the folder of the made files and FTP0 carries the connection.
        site.Write("site.zmp", "index.html*index.html**0\r\n*DST=out\r\n*FTP0=" +
                                   FormatFtpRecord(params).ToStdString() + "\r\n");
        // The old text lets a test tell a file written by the make step from the one that was
        // there before.
        site.Write("out/index.html", "stale");
    }

    // Leaving poll and describe null runs the job without a cancel check and without the caller's
    // wording of failures.
    int RunJob(const std::string& connection, std::function<bool()> make,
               std::function<bool()> poll = nullptr,
               std::function<LString(const Exception&)> describe = nullptr) {
        PublishJob job;
        job.ProjectFile = site.ProgramPath("site.zmp");
        job.Connection = LString(connection);
        job.Choice = UploadChoice::Changed;
        job.Make = std::move(make);
        job.PollCancel = std::move(poll);
        job.Log = [this](const LString& line) { log.push_back(line.ToStdString()); };
        job.Store = &store;
        job.Describe = std::move(describe);
        return RunPublishJob(job);
    }

    // An empty log gives an empty string, since back() on an empty vector is undefined. A
    // substring check then fails instead of crashing.
    std::string LastLine() const { return log.empty() ? std::string() : log.back(); }
};

TEST_F(PublishJobTest, AMadeSiteIsPublishedAndTheJobSucceeds) {
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);
    // The description is stored as "Test Server" and asked for in lower case, so the lookup has to
    // ignore case.
    const int code = RunJob("test server", [this] {
        // The make step finds the project as the current project.
        EXPECT_NE(CurrentProject(), nullptr);
        // The upload must read the output after the make step. If it read earlier, "stale" would
        // arrive.
        site.Write("out/index.html", "made");
        return true;
    });
    EXPECT_EQ(code, 0) << LastLine();
    EXPECT_EQ(server.Root().Read("pub/index.html"), "made");
    EXPECT_THAT(LastLine(), HasSubstr("1"));
    // The project is current only while the job runs, and the job has to take it back before it
    // returns.
    EXPECT_EQ(CurrentProject(), nullptr);
}

TEST_F(PublishJobTest, AFailedMakeEndsTheJobWithoutAConnection) {
    // With a valid password set, the failed make is the only reason left for the job to end.
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);
    EXPECT_EQ(RunJob("Test Server", [] { return false; }), 1);
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
    EXPECT_FALSE(server.Root().Exists("pub"));
    EXPECT_THAT(LastLine(), HasSubstr(MesName("PublishNotMade").ToStdString()));
}

TEST_F(PublishJobTest, AnUnknownConnectionIsReportedWithTheKnownOnes) {
    EXPECT_EQ(RunJob("other", [] { return true; }), 1);
    EXPECT_THAT(LastLine(), HasSubstr("\"other\""));
    // The message also lists the description that does exist, so the user can see what to type
    // instead.
    EXPECT_THAT(LastLine(), HasSubstr("\"Test Server\""));
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
}

TEST_F(PublishJobTest, WithoutAPasswordTheJobFailsClearly) {
    EXPECT_EQ(RunJob("Test Server", [] { return true; }), 1);
    EXPECT_THAT(LastLine(), HasSubstr(MesName("FtpNoPassword").ToStdString()));
    // The login and host tell the user which account the missing password belongs to.
    EXPECT_THAT(LastLine(), HasSubstr("web@127.0.0.1"));
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
}

TEST_F(PublishJobTest, AWrongPasswordFails) {
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", "not it");
    EXPECT_EQ(RunJob("Test Server", [] { return true; }), 1);
    EXPECT_THAT(log, Contains("*** " + MesName("Failure").ToStdString()));
    // The password must not show up in a single log line, even though the login with it failed.
    for (const std::string& line : log)
        EXPECT_THAT(line, ::testing::Not(HasSubstr("not it")));
}

TEST_F(PublishJobTest, ACancelledJobEndsWith130) {
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);
    // The flag turns true inside the make step and the poll reads it, so the cancel comes after a
    // successful make and before an upload.
    bool made = false;
    EXPECT_EQ(RunJob(
                  "Test Server",
                  [&] {
                      made = true;
                      return true;
                  },
                  [&] { return made; }),
              130);
    // 130 is the usual shell code for an interrupted program, 128 plus signal number 2.
    EXPECT_THAT(log, Contains("*** " + MesName("Canceled").ToStdString()));
    EXPECT_FALSE(server.Root().Exists("pub/index.html"));
}

TEST_F(PublishJobTest, AProjectThatCannotBeOpenedFails) {
    // The job is filled by hand because RunJob uses site.zmp, which exists.
    PublishJob job;
    job.ProjectFile = site.ProgramPath("missing.zmp");
    job.Connection = "Test Server";
    job.Log = [this](const LString& line) { log.push_back(line.ToStdString()); };
    job.Store = &store;
    EXPECT_EQ(RunPublishJob(job), 1);
    EXPECT_THAT(LastLine(), HasSubstr("missing.zmp"));
}

TEST_F(PublishJobTest, TheCallerWordsFailuresOfTheJobAndOfTheRun) {
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);
    // The prefix proves that the logged text went through this callback.
    const auto describe = [](const Exception& error) { return "described: " + error.Message(); };
    // The run fails on the connection's character set, which has no table.
    FTP_Params params = Connection("pub");
    params.Description = "Test Server";
    params.Password.Clear();
    params.RecodeCharset = "nosuchset";
    // Overwrites the constructor's project with one whose connection names the unusable set.
    site.Write("site.zmp", "index.html*index.html**0\r\n*DST=out\r\n*FTP0=" +
                               FormatFtpRecord(params).ToStdString() + "\r\n");
    EXPECT_EQ(RunJob(
                  "Test Server", [] { return true; }, nullptr, describe),
              1);
    // The callback returns only the part from "described: " on, so "error: " is put in front by
    // the job.
    EXPECT_THAT(LastLine(), HasSubstr("error: described: "));
    EXPECT_THAT(LastLine(), HasSubstr("nosuchset"));
    // So does the job's own failure.
    std::filesystem::remove(site.Native("site.zmp"));
    // With the file gone, the same call now fails on opening the project, before a publishing run
    // can start.
    EXPECT_EQ(RunJob(
                  "Test Server", [] { return true; }, nullptr, describe),
              1);
    EXPECT_THAT(LastLine(), HasSubstr("error: described: "));
}

// Every key the publishing code asks for is in both message files.
TEST(PublishMessagesTest, BothMessageFilesHoldThePublishingKeys) {
    // The list is kept by hand, so a key newly used by the publishing code has to be added here to
    // be checked.
    const char* const keys[] = {"28",
                                "39",
                                "40",
                                "41",
                                "42",
                                "92",
                                "ConnectFTP",
                                "SetDirectory",
                                "GetFilesList",
                                "Happy New Year!",
                                "ClearingDirectory",
                                "UploadAllFiles",
                                "UploadChangedFiles",
                                "DisconnectFTP",
                                "Success",
                                "Canceled",
                                "Failure",
                                "Can't create directory",
                                "RemoteFolderCreated",
                                "FtpNamesRefused",
                                "PublishNotMade",
                                "PublishMakeUnavailable",
                                "PublishSummary",
                                "FtpNoSuchConnection",
                                "BadCharsetName",
                                "BadCharsetTable",
                                "None",
                                "Description",
                                "FTPServer",
                                "Name"};
    for (const char* file : {"english.mes", "russian.mes"}) {
        const std::string text = Shipped(file);
        // The line break before the key and the equals sign after it keep "Name" from matching
        // inside "BadCharsetName=". It also means that a key on a file's very first line would not
        // be found.
        for (const char* key : keys)
            EXPECT_NE(text.find("\r\n" + std::string(key) + "="), std::string::npos)
                << key << " in " << file;
    }
}

} // namespace
