// The zimra executable's `publish` sub-command, run as a separate process.

#include "platform/FileSystem.h"
#include "publish/FtpConnection.h"
#include "tests/publish/FtpTestServer.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TerminalProcess.h"
#include "tests/support/ZimraProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <signal.h>
#include <sstream>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(PublishCommandTest, BadUsageExitsWith2) {
    // In turn: no project, no connection, one argument too many, two choices that exclude each
    // other, an unknown option and an empty project name. Each exits with 2, while a well-formed
    // command that fails later exits with 1.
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
std::string ConnectionLine(const FtpTestServer& server,
                           const std::function<void(FTP_Params&)>& adjust = nullptr) {
    // The record carries no password; the tests hand it to the process in ZIMRA_FTP_PASSWORD. The
    // port comes from the running server, so the server must exist before the project file is
    // written.
    FTP_Params params;
    params.Description = "test";
    params.Server = "127.0.0.1";
    params.UserName = FtpTestServer::User;
    params.Port = server.Port();
    params.RemoteDirectory = "pub";
    // The adjustment runs after the defaults are set, so a test can change any of them or switch
    // on a further option.
    if (adjust)
        adjust(params);
    return "*FTP0=" + FormatFtpRecord(params).ToStdString() + "\r\n";
}

// The lines of a text that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    // Lines come back in the order of the text, which lets a caller check them by index. A
    // carriage return before the line end would stay in the line.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::string Lower(std::string text) {
    // The character is passed as unsigned char because tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The site is made before it is uploaded: the page is compiled from its
// source, so the server receives the new output, not the old one.
TEST(PublishCommandTest, MakesTheSiteAndUploadsIt) {
    FtpTestServer server;
    ScratchFolder site;
    site.Write("site.zmp",
               "index.zmt*index.html**1\r\n*DST=out\r\n*SaveStyle=1\r\n" + ConnectionLine(server));
    // The script writes 6*7, so 42 takes the place of the whole SCRIPT element and the page
    // becomes "<p>42</p>".
    site.Write("index.zmt", "<p><SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 6*7\r\n</SCRIPT></p>\r\n");
    site.Write("out/index.html", "old output");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("compiled"));
    EXPECT_EQ(site.Read("out/index.html"), "<p>42</p>");
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>42</p>");

    // The command is well formed, so an unknown connection gives 1 and not the usage code 2. The
    // message names the connection that the project does have.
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
    // NO_COLOR keeps colour sequences out of the output, so the text searched for below is not
    // split by them.
    const std::vector<std::string> terminal = {"TERM=xterm", "NO_COLOR=1"};

    const Outcome log = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_THAT(log.err, HasSubstr("index.html uploaded\n"));
    EXPECT_THAT(log.err, HasSubstr("*** "));
    EXPECT_THAT(log.err, HasSubstr("2 file(s) uploaded, 0 unchanged"));

    // The upload itself still runs; with no error to report, the error stream must be empty to the
    // last byte.
    const Outcome quiet = Zimra({"publish", "-q", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    // --all sends both files again although the earlier runs already put them on the server, so
    // the summary counts 2 uploaded and 0 unchanged once more.
    const Outcome shown =
        ZimraOnTerminal({"publish", site.Native("site.zmp"), "test", "--all"}, terminal);
    EXPECT_EQ(shown.status, 0) << shown.err;
    // A carriage return and the erase-line sequence come before the bracket: the status line is
    // redrawn in place instead of adding a new line.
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
    // The undefined name stands on the second line of the source, after the SCRIPT tag, which is
    // why the error is expected at index.zmt:2.
    site.Write("index.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W nosuch\r\n</SCRIPT>\r\n");
    site.Write("out/index.html", "old output");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    // Both ways of choosing files must stop at the failed make, so the counts after the loop cover
    // two runs.
    for (const char* choice : {"--all", "--changed"}) {
        const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", choice});
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("index.zmt:2:"));
    }
    // The run ends before it even connects, and the output of an earlier make stays as it was.
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
    EXPECT_FALSE(server.Root().Exists("pub"));
    EXPECT_EQ(site.Read("out/index.html"), "old output");
}

// The server lists names that lie outside the remote folder; clearing it
// with --all must delete only the plain names it lists.
TEST(PublishCommandTest, ClearingLeavesListedNamesOutsideTheRemoteFolderAlone) {
    FtpTestServer::Options options;
    // This fixed listing answers for /pub whatever the folder really holds. The first name climbs
    // out of the folder, the second is absolute and the third is a plain name.
    options.listings = {{"/pub", "-rw-r--r-- 1 web web 3 Jan 01 2020 ../outside.txt\r\n"
                                 "-rw-r--r-- 1 web web 3 Jan 01 2020 /abs.txt\r\n"
                                 "-rw-r--r-- 1 web web 3 Jan 01 2020 old.html\r\n"}};
    FtpTestServer server(options);
    // These files exist at the very places the two odd names lead to, so a delete that followed
    // either name would remove one of them and be noticed.
    server.Root().Write("outside.txt", "out");
    server.Root().Write("abs.txt", "abs");
    server.Root().Write("pub/old.html", "old");
    ScratchFolder site;
    site.Write("site.zmp",
               "index.html*index.html**0\r\n*DST=out\r\n" +
                   ConnectionLine(server, [](FTP_Params& p) { p.ClearDirectory = true; }));
    site.Write("index.html", "<p>new</p>");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(server.Root().Read("outside.txt"), "out");
    EXPECT_EQ(server.Root().Read("abs.txt"), "abs");
    EXPECT_FALSE(server.Root().Exists("pub/old.html"));
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>new</p>");
    const std::vector<std::string> skipped = LinesWith(outcome.err, "left alone");
    // Each name passed over gets one line of its own, in the order of the listing.
    ASSERT_EQ(skipped.size(), 2u) << outcome.err;
    EXPECT_THAT(skipped[0], HasSubstr(": ../outside.txt"));
    EXPECT_THAT(skipped[1], HasSubstr(": /abs.txt"));
    // The two counts together show that the single delete sent was for old.html; checking the
    // files alone would miss a delete that the server had refused.
    EXPECT_EQ(server.CountOf("DELE"), 1);
    EXPECT_EQ(server.CountOf("DELE old.html"), 1);
}

// The server refuses the password with a reply that echoes it, the case of
// its letters changed: nothing printed holds it in any case.
TEST(PublishCommandTest, AnEchoedPasswordIsPrintedInNoCase) {
    FtpTestServer::Options options;
    options.echoPassword = true;
    FtpTestServer server(options);
    ScratchFolder site;
    site.Write("site.zmp", "index.html*index.html**0\r\n*DST=out\r\n" + ConnectionLine(server));
    site.Write("index.html", "<p>new</p>");
    const std::string secret = "s3cr3t-Pa55";
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", secret);

    const Outcome outcome = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // The mask replaces the password inside the reply and leaves the rest, so the user can still
    // read the server's code and reason.
    EXPECT_THAT(outcome.err, HasSubstr("530 Password **** refused"));
    // Both streams and the password are lowered before the search, since a match in the original
    // case would miss the changed echo.
    EXPECT_THAT(Lower(outcome.err + outcome.out), Not(HasSubstr(Lower(secret))));
    // A refused login is not tried a second time.
    EXPECT_EQ(server.CountOf("PASS"), 1);
}

// TLS is only tried unless the connection or the command requires it; a
// plain server is then warned of before the password goes, or refused
// before the login.
TEST(PublishCommandTest, APlainServerIsWarnedOfOrRefusedWhenTlsIsRequired) {
    FtpTestServer server;
    ScratchFolder site;
    const std::string project = "index.html*index.html**0\r\n*DST=out\r\n";
    site.Write("plain.zmp", project + ConnectionLine(server));
    site.Write("tls.zmp",
               project + ConnectionLine(server, [](FTP_Params& p) { p.RequireTls = true; }));
    site.Write("index.html", "<p>new</p>");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome plain = Zimra({"publish", site.Native("plain.zmp"), "test", "--all"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The position is kept to compare it with that of the upload line: a warning printed after the
    // transfer would come too late.
    const size_t warning = plain.err.find("the password goes to it unprotected");
    ASSERT_NE(warning, std::string::npos) << plain.err;
    EXPECT_LT(warning, plain.err.find("index.html uploaded"));
    EXPECT_EQ(server.CountOf("PASS"), 1);

    // The requirement can come from the command line, over a record without it, or from the
    // project's own record; both must end alike.
    const std::vector<std::vector<std::string>> required = {
        {"publish", site.Native("plain.zmp"), "test", "--all", "--require-tls"},
        {"publish", site.Native("tls.zmp"), "test", "--all"},
    };
    for (const std::vector<std::string>& arguments : required) {
        const Outcome outcome = Zimra(arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("does not offer TLS, which this connection requires"));
        EXPECT_THAT(outcome.err, Not(HasSubstr("unprotected")));
    }
    // The server counts over all the runs of this test. The first run made one login, so counts
    // still at 1 mean that neither refused run sent even the user name.
    EXPECT_EQ(server.CountOf("USER"), 1);
    EXPECT_EQ(server.CountOf("PASS"), 1);

    const Outcome help = Zimra({"publish", "--help"});
    EXPECT_THAT(help.out, HasSubstr("--require-tls"));
}

// A dry run makes the site and lists the server, prints what would change
// and changes nothing there.
TEST(PublishCommandTest, ADryRunPrintsWhatWouldChangeAndSendsNothing) {
    FtpTestServer server;
    ScratchFolder site;
    // ClearDirectory makes the stale file a candidate for deletion; without it the run would have
    // no delete to announce.
    site.Write("site.zmp",
               "index.html*index.html**0\r\n*DST=out\r\n" +
                   ConnectionLine(server, [](FTP_Params& p) { p.ClearDirectory = true; }));
    site.Write("index.html", "<p>new</p>");
    server.Root().Write("pub/stale.html", "stale");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome outcome =
        Zimra({"publish", site.Native("site.zmp"), "test", "--all", "--dry-run"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("would send index.html"));
    EXPECT_THAT(outcome.err, HasSubstr("would delete stale.html"));
    EXPECT_EQ(server.Root().Read("pub/stale.html"), "stale");
    EXPECT_FALSE(server.Root().Exists("pub/index.html"));
    // The commands are counted as well as the files, so a transfer or delete that was tried and
    // failed would also show.
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_EQ(server.CountOf("DELE"), 0);
    // The listing is still needed, because stale.html is known only from the server.
    EXPECT_GE(server.CountOf("LIST"), 1);

    const Outcome help = Zimra({"publish", "--help"});
    EXPECT_THAT(help.out, HasSubstr("--dry-run"));
}

// A self-signed certificate stops the run with its fingerprint; trusting
// that fingerprint for a run lets it through.
TEST(PublishCommandTest, AnUnknownCertificateIsNamedAndCanBeTrustedForOneRun) {
    FtpTestServer::Options options;
    options.tls = true;
    FtpTestServer server(options);
    ScratchFolder site;
    site.Write("site.zmp", "index.html*index.html**0\r\n*DST=out\r\n" + ConnectionLine(server));
    site.Write("index.html", "<p>tls</p>");
    server.Root().Write("pub/.keep", "");
    ScopedEnvironment password("ZIMRA_FTP_PASSWORD", FtpTestServer::Password);

    const Outcome refused = Zimra({"publish", site.Native("site.zmp"), "test", "--all"});
    EXPECT_EQ(refused.status, 1);
    const std::string mark = "SHA-256 fingerprint is ";
    const size_t at = refused.err.find(mark);
    ASSERT_NE(at, std::string::npos) << refused.err;
    // SHA-256 gives 32 bytes; written as two digits each with 31 separators between them, that is
    // 64 + 31 = 95 characters.
    const std::string fingerprint = refused.err.substr(at + mark.size(), 95);
    // The certificate is judged before the login, so the password has not left the process.
    EXPECT_EQ(server.CountOf("PASS"), 0);

    const Outcome trusted = Zimra(
        {"publish", site.Native("site.zmp"), "test", "--all", "--trust-fingerprint", fingerprint});
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>tls</p>");

    // Two bytes are too few for a fingerprint; this counts as bad usage, hence 2 and not the 1 of
    // a refused certificate.
    const Outcome bad =
        Zimra({"publish", site.Native("site.zmp"), "test", "--trust-fingerprint", "12:34"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("usage:"));
}

bool HasRecodedCopy(const ScratchFolder& temp) {
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and not for the text anywhere in the name.
    for (const std::string& name : temp.List())
        if (name.rfind("mupl", 0) == 0)
            return true;
    return false;
}

// SIGTERM and SIGHUP cancel a publish as Ctrl+C does: the recoded copy of
// the file being sent is removed from the temporary folder, and the exit code
// tells the signal.
TEST(PublishCommandTest, ATerminationSignalDuringAnUploadRemovesTheRecodedCopy) {
    // The exit code is 128 plus the signal's number: SIGTERM is 15 and gives 143, SIGHUP is 1 and
    // gives 129.
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, code] : cases) {
        FtpTestServer::Options options;
        options.stall = {"STOR"}; // the upload waits until the run is stopped
        FtpTestServer server(options);
        ScratchFolder site;
        // This folder becomes the process's TMPDIR, so whatever is found in it comes from this run
        // and not from other programs.
        ScratchFolder temp;
        // The charset in the connection is what makes the publish write a recoded copy before
        // sending.
        site.Write("site.zmp",
                   "notes.txt*notes.txt**0\r\n*DST=out\r\n" +
                       ConnectionLine(server, [](FTP_Params& p) { p.RecodeCharset = "koi8-r"; }));
        site.Write("notes.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
        // The process runs in the background, since the test must look into its folder and signal
        // it while the upload is stalled.
        ZimraProcess run({"publish", site.Native("site.zmp"), "test", "--all"},
                         {"TMPDIR=" + temp.Native(),
                          std::string("ZIMRA_FTP_PASSWORD=") + FtpTestServer::Password});
        // Looks every 10 ms, at most 3000 times, which gives the process about 30 seconds to reach
        // the upload.
        for (int i = 0; i < 3000 && !HasRecodedCopy(temp); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The signal must come while the copy exists; sent earlier, it would leave the folder
        // empty without showing that anything was removed.
        ASSERT_TRUE(HasRecodedCopy(temp)) << run.Error();
        kill(run.Pid(), signal);
        const Outcome outcome = run.Finish();
        EXPECT_EQ(outcome.status, code) << outcome.err;
        // The whole folder must be empty, so a leftover under another name fails the test too.
        EXPECT_EQ(temp.List(), std::vector<std::string>{}) << signal;
        EXPECT_FALSE(server.Root().Exists("pub/notes.txt")) << signal;
    }
}

} // namespace
