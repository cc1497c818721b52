// The zimra executable's `publish` sub-command, run as a separate process.

#include "platform/FileSystem.h"
#include "shell/publish/FtpConnection.h"
#include "tests/publish/FtpTestServer.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;

namespace {

TEST(PublishCommandTest, BadUsageExitsWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {"publish"},
        {"publish", "site.zmp"},
        {"publish", "site.zmp", "conn", "extra"},
        {"publish", "site.zmp", "conn", "--all", "--changed"},
        {"publish", "site.zmp", "conn", "--everything"},
        {"publish", "", "conn"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const Outcome outcome = Zimra(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.size();
        EXPECT_THAT(outcome.err, HasSubstr("usage:"));
    }
}

// The project line of the connection "test" to the server's folder pub.
std::string ConnectionLine(const FtpTestServer& server, const std::string& recodeCharset = {}) {
    FTP_Params params;
    params.RecodeCharset = LString(recodeCharset);
    params.Description = "test";
    params.Server = "127.0.0.1";
    params.UserName = FtpTestServer::User;
    params.Port = server.Port();
    params.RemoteDirectory = "pub";
    return "*FTP0=" + FormatFtpRecord(params).ToStdString() + "\r\n";
}

// The site is made before it is uploaded: the page is compiled from its
// source, so the server receives the new output, not the old one.
TEST(PublishCommandTest, MakesTheSiteAndUploadsIt) {
    FtpTestServer server;
    ScratchFolder site;
    site.Write("site.zmp",
               "index.zmt*index.html**1\r\n*DST=out\r\n*SaveStyle=1\r\n" + ConnectionLine(server));
    site.Write("index.zmt", "<p><SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 6*7\r\n</SCRIPT></p>\r\n");
    site.Write("out/index.html", "old output");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("compiled"));
    EXPECT_EQ(site.Read("out/index.html"), "<p>42</p>");
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>42</p>");

    const Outcome unknown = Zimra({"publish", site.Native("site.zmp"), "nope"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("\"test\""));
}

// A make that fails uploads nothing: publishing must not send a site that
// was not made.
TEST(PublishCommandTest, AFailedMakeUploadsNothing) {
    FtpTestServer server;
    ScratchFolder site;
    site.Write("site.zmp", "index.zmt*index.html**1\r\n*DST=out\r\n" + ConnectionLine(server));
    site.Write("index.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W nosuch\r\n</SCRIPT>\r\n");
    site.Write("out/index.html", "old output");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    for (const char* choice : {"--all", "--changed"}) {
        const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", choice});
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("index.zmt:2:"));
    }
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
    EXPECT_FALSE(server.Root().Exists("pub"));
    EXPECT_EQ(site.Read("out/index.html"), "old output");
}

bool HasRecodedCopy(const ScratchFolder& temp) {
    for (const std::string& name : temp.List())
        if (name.rfind("mupl", 0) == 0)
            return true;
    return false;
}

// SIGTERM and SIGHUP cancel a publish as Ctrl+C does: the recoded copy of
// the file being sent is removed from the temporary folder, and the exit code
// tells the signal.
TEST(PublishCommandTest, ATerminationSignalDuringAnUploadRemovesTheRecodedCopy) {
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, code] : cases) {
        FtpTestServer::Options options;
        options.stall = {"STOR"}; // the upload waits until the run is stopped
        FtpTestServer server(options);
        ScratchFolder site;
        ScratchFolder temp;
        site.Write("site.zmp",
                   "notes.txt*notes.txt**0\r\n*DST=out\r\n" + ConnectionLine(server, "koi8-r"));
        site.Write("notes.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
        ZimraProcess run({"publish", site.Native("site.zmp"), "test", "--all"},
                         {"TMPDIR=" + temp.Native(),
                          std::string("ZIMRA_FTP_PASSWORD=") + FtpTestServer::Password});
        for (int i = 0; i < 3000 && !HasRecodedCopy(temp); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(HasRecodedCopy(temp)) << run.Error();
        kill(run.Pid(), signal);
        const Outcome outcome = run.Finish();
        EXPECT_EQ(outcome.status, code) << outcome.err;
        EXPECT_EQ(temp.List(), std::vector<std::string>{}) << signal;
        EXPECT_FALSE(server.Root().Exists("pub/notes.txt")) << signal;
    }
}

} // namespace
