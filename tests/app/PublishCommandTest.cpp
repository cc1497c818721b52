// The zimra executable's `publish` sub-command, run as a separate process.

#include "platform/FileSystem.h"
#include "shell/publish/FtpConnection.h"
#include "tests/publish/FtpTestServer.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TerminalProcess.h"
#include "tests/support/ZimraProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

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
std::string ConnectionLine(const FtpTestServer& server) {
    FTP_Params params;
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

// In a log every step and file has its line; --quiet leaves the errors only;
// on a terminal the status line stands for the steps and files.
TEST(PublishCommandTest, TheLogFollowsTheStreamAndTheChosenDetail) {
    FtpTestServer server;
    ScratchFolder site;
    site.Write("site.zmp", "index.html*index.html**0\r\nb.html*b.html**0\r\n*DST=out\r\n" +
                               ConnectionLine(server));
    site.Write("index.html", "<p>a</p>");
    site.Write("b.html", "<p>b</p>");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);
    const std::vector<std::string> terminal = {"TERM=xterm", "NO_COLOR=1"};

    const Outcome log = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_THAT(log.err, HasSubstr("index.html uploaded\n"));
    EXPECT_THAT(log.err, HasSubstr("*** "));
    EXPECT_THAT(log.err, HasSubstr("2 file(s) uploaded, 0 unchanged"));

    const Outcome quiet = Zimra({"publish", "-q", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    const Outcome shown =
        ZimraOnTerminal({"publish", site.Native("site.zmp"), "test", "--all"}, terminal);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.err, HasSubstr("\r\x1b[K["));
    EXPECT_THAT(shown.err, Not(HasSubstr("index.html uploaded")));
    EXPECT_THAT(shown.err, Not(HasSubstr("\n*** ")));
    EXPECT_THAT(shown.err, HasSubstr("2 file(s) uploaded, 0 unchanged"));
    EXPECT_EQ(server.Root().Read("pub/b.html"), "<p>b</p>");

    const Outcome unknown = ZimraOnTerminal({"publish", site.Native("site.zmp"), "nope"}, terminal);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("error: The project has no FTP connection \"nope\""));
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

} // namespace
