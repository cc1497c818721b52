/*
 * Runs the FTP client against a test server on the loopback address and checks both ends: what the
 * client returns and reports, and what the server logged and stored. The fixture owns the server,
 * and SetUpClient points a client at it and records its events. Commands need a successful Connect
 * first and then share its control connection and current folder, so many tests count CONNECT
 * entries to rule out a second login. FHandleFailures decides whether a refused command returns
 * false or throws. Derived fixtures start the server with other options.
 */
#include "publish/CurlFtpClient.h"
#include "base/CodePage.h"
#include "base/Errors.h"
#include "tests/publish/FtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The fixed seed makes the bytes the same on every run, so a failing transfer can be repeated.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Gives 4 * 256 + 4 = 1028 bytes. Every byte value and the odd line ends at the close would show a
// transfer that converts text.
std::string AllByteValues() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    return bytes + "\r\n\n\r";
}

class CurlFtpClientTest : public ::testing::Test {
protected:
    // Derived fixtures pass their options here because the server is started by the member's
    // construction, before a test body could set anything.
    explicit CurlFtpClientTest(FtpTestServer::Options options = {}) : FServer(options) {}

    // A client set up for the test server, with the failure and success
    // events recorded.
    void SetUpClient(CurlFtpClient& client) {
        client.SetHost("127.0.0.1");
        client.SetPort(FServer.Port());
        client.SetUser(FtpTestServer::User);
        client.SetPassword(SecretText(FtpTestServer::Password));
        client.SetTimeout(10000);
        client.OnStatus = [this](const LString& text) { FStatus.push_back(text.ToStdString()); };
        client.OnListLine = [this](const LString& line) { FLines.push_back(line.ToStdString()); };
        client.OnSuccess = [this](FtpCommand command) { FSucceeded.push_back(command); };
        // The flag is read when a failure happens, not when the client is set up, so a test may
        // change it between two commands.
        client.OnFailure = [this](FtpCommand command, bool& handled) {
            FFailed.push_back(command);
            handled = FHandleFailures;
        };
    }

    // Writes the file to upload into the work folder, which is apart from the server's root. A
    // file found under Root has therefore come through the server or was put there by the test.
    LString Local(const std::string& name, const std::string& bytes) {
        FServer.Work().Write(name, bytes);
        return FServer.Work().ProgramPath(name);
    }

    FtpTestServer FServer;
    // True lets a failed command return false; tests that look at the message set it to false and
    // catch the exception.
    bool FHandleFailures = true;
    std::vector<std::string> FStatus;
    std::vector<std::string> FLines;
    std::vector<FtpCommand> FSucceeded;
    std::vector<FtpCommand> FFailed;
};

// Follows one session from login to QUIT and checks that just the first command opens a control
// connection.
TEST_F(CurlFtpClientTest, CommandsShareOneControlConnection) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(client.LastConnectCount(), 1);
    LString dir;
    ASSERT_TRUE(client.CurrentDir(dir));
    EXPECT_EQ(dir, "/");
    ASSERT_TRUE(client.MakeDir("site"));
    ASSERT_TRUE(client.ChangeDir("site"));
    ASSERT_TRUE(client.CurrentDir(dir));
    EXPECT_EQ(dir, "/site");
    // Counts the connections opened by the latest command; 0 means that it ran on the existing
    // one.
    EXPECT_EQ(client.LastConnectCount(), 0);
    ASSERT_TRUE(client.Store(Local("a.html", "<p>a</p>"), "a.html"));
    // An upload opens a data connection of its own, so here only the control connections are asked
    // for.
    EXPECT_EQ(client.LastControlConnects(), 0);
    ASSERT_TRUE(client.List());
    EXPECT_EQ(client.LastControlConnects(), 0);
    ASSERT_TRUE(client.Delete("a.html"));
    ASSERT_TRUE(client.ChangeDir("/"));
    EXPECT_EQ(client.LastConnectCount(), 0);
    client.Disconnect();

    EXPECT_FALSE(FServer.Root().Exists("site/a.html"));
    EXPECT_TRUE(FServer.Root().Exists("site"));
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
    // The only directory changes are the client's own.
    EXPECT_EQ(FServer.CountOf("CWD"), 2);
    EXPECT_EQ(FServer.CountOf("QUIT"), 1);
    // The listing was taken before the delete, so it still shows the one file.
    ASSERT_EQ(FLines.size(), 1u);
    EXPECT_THAT(FLines[0], HasSubstr("a.html"));
    EXPECT_TRUE(FFailed.empty());
    // Each command that succeeds raises one event, Connect and Disconnect included, in the order
    // of the calls.
    const std::vector<FtpCommand> expected = {
        FtpCommand::Connect,    FtpCommand::CurrentDir, FtpCommand::MakeDir, FtpCommand::ChangeDir,
        FtpCommand::CurrentDir, FtpCommand::Store,      FtpCommand::List,    FtpCommand::Delete,
        FtpCommand::ChangeDir,  FtpCommand::Disconnect};
    EXPECT_EQ(FSucceeded, expected);
}

TEST_F(CurlFtpClientTest, StoreSendsEveryByteAndReportsPackets) {
    CurlFtpClient client;
    SetUpClient(client);
    std::vector<int64_t> sent;
    client.OnPacketSent = [&](int64_t bytes) { sent.push_back(bytes); };
    ASSERT_TRUE(client.Connect());

    const std::string small = AllByteValues();
    // The 17 extra bytes make the size 3145745, which is no multiple of a usual buffer size, so a
    // lost last part would show.
    const std::string large = RandomBytes(3 * 1024 * 1024 + 17, 7);
    ASSERT_TRUE(client.Store(Local("small.bin", small), "small.bin"));
    // Drops the reports of the small file, and the copy taken after the next upload keeps those of
    // the empty file out.
    sent.clear();
    ASSERT_TRUE(client.Store(Local("large.bin", large), "large.bin"));
    const std::vector<int64_t> largeSent = sent;
    ASSERT_TRUE(client.Store(Local("empty.txt", ""), "empty.txt"));

    EXPECT_EQ(FServer.Root().Read("small.bin"), small);
    EXPECT_EQ(FServer.Root().Read("large.bin"), large);
    EXPECT_TRUE(FServer.Root().Exists("empty.txt"));
    EXPECT_EQ(FServer.Root().Read("empty.txt"), "");
    ASSERT_GT(largeSent.size(), 2u);
    // The reports are running totals, not packet sizes: they never go down, and the last one
    // equals the size of the file.
    EXPECT_TRUE(std::is_sorted(largeSent.begin(), largeSent.end()));
    EXPECT_EQ(largeSent.back(), static_cast<int64_t>(large.size()));
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
}

TEST_F(CurlFtpClientTest, RemoteNamesAreSentAsTheProgramHoldsThem) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    // Windows-1251 bytes, a space, and characters that mean something in URLs.
    const std::vector<std::string> names = {"\xcf\xf0\xe8\xe2\xe5\xf2 page.html", "a#b?c.html",
                                            "x;type=a", "100%.txt", "plus+and&.css"};
    // Each file contains its own name, so two names that ended up as one file would show in the
    // content.
    for (const std::string& name : names)
        ASSERT_TRUE(client.Store(Local("f.txt", name), LString(name))) << name;
    for (const std::string& name : names)
        EXPECT_EQ(FServer.Root().Read(name), name) << name;

    ASSERT_TRUE(client.MakeDir("img"));
    // The slash must stay a separator: this stores logo.gif inside img, not a file with a slash in
    // its name.
    ASSERT_TRUE(client.Store(Local("logo.gif", "GIF89a"), "img/logo.gif"));
    EXPECT_EQ(FServer.Root().Read("img/logo.gif"), "GIF89a");
}

TEST_F(CurlFtpClientTest, ListDeliversOneEventPerLine) {
    FServer.Root().Write("one.html", "1");
    FServer.Root().Write("two words.html", "22");
    FServer.Root().Write("sub/three.css", "333");
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.List());
    // The folder sub counts as one line; what it contains is not listed.
    ASSERT_EQ(FLines.size(), 3u);
    std::string all;
    for (const std::string& line : FLines) {
        EXPECT_THAT(line, Not(HasSubstr("\r")));
        EXPECT_THAT(line, Not(HasSubstr("\n")));
        // The bar marks the end of each line, so a search for " one.html|" succeeds only where a
        // line ends in that name.
        all += line + "|";
    }
    EXPECT_THAT(all, HasSubstr(" one.html|"));
    EXPECT_THAT(all, HasSubstr(" two words.html|"));
    EXPECT_THAT(all, HasSubstr(" sub|"));

    FLines.clear();
    ASSERT_TRUE(client.ChangeDir("sub"));
    ASSERT_TRUE(client.List());
    ASSERT_EQ(FLines.size(), 1u);
    EXPECT_THAT(FLines[0], HasSubstr(" three.css"));
}

// A refusal by the server, code 550, is an answer like any other. It must fail the command without
// costing the login or the current folder.
TEST_F(CurlFtpClientTest, RefusedCommandKeepsTheConnection) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.ChangeDir("missing"));
    EXPECT_FALSE(client.Delete("missing.html"));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_THAT(client.LastReply().ToStdString(), HasSubstr("550"));
    LString dir;
    ASSERT_TRUE(client.CurrentDir(dir));
    EXPECT_EQ(client.LastConnectCount(), 0);
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
    // The successful CurrentDir in between adds nothing to the list of failures.
    const std::vector<FtpCommand> failed = {FtpCommand::ChangeDir, FtpCommand::Delete};
    EXPECT_EQ(FFailed, failed);
}

// An upload fails at another point than a plain command, after a data connection may have been
// prepared, so it gets its own check that the session goes on.
TEST_F(CurlFtpClientTest, RefusedUploadKeepsTheConnection) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.Store(Local("a.txt", "a"), "no-such-dir/a.txt"));
    EXPECT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Store(Local("a.txt", "a"), "a.txt"));
    EXPECT_EQ(FServer.Root().Read("a.txt"), "a");
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
}

// FTP commands end at a line break, so a name containing one could carry a second command behind
// it. Such names have to be refused by the client.
TEST_F(CurlFtpClientTest, LineBreaksCannotSmuggleCommands) {
    FServer.Root().Write("keep.html", "keep");
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.ChangeDir("x\r\nDELE keep.html"));
    EXPECT_FALSE(client.Delete("x\nDELE keep.html"));
    EXPECT_FALSE(client.Store(Local("a.txt", "a"), "a\r\nDELE keep.html"));
    EXPECT_EQ(FServer.Root().Read("keep.html"), "keep");
    // Not even the client's own Delete reached the server, which shows that the name was refused
    // before anything was sent.
    EXPECT_EQ(FServer.CountOf("DELE"), 0);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(CurlFtpClientTest, UnhandledFailureRaisesTheServerReply) {
    CurlFtpClient client;
    SetUpClient(client);
    FHandleFailures = false;
    ASSERT_TRUE(client.Connect());
    try {
        // The folders a and b do not exist, so the server cannot create c in them and answers 550.
        client.MakeDir("a/b/c");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("550"));
    }
    EXPECT_TRUE(client.IsConnected());
}

// The exception must tell both the kind of failure and the server's reply code, but neither it nor
// the status lines may contain the password.
TEST_F(CurlFtpClientTest, WrongPasswordFailsWithoutShowingIt) {
    CurlFtpClient client;
    SetUpClient(client);
    FHandleFailures = false;
    client.SetPassword(SecretText("wrong-password-xyz"));
    try {
        client.Connect();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpLoginDenied"));
        EXPECT_THAT(e.what(), HasSubstr("530"));
        EXPECT_THAT(e.what(), Not(HasSubstr("wrong-password-xyz")));
    }
    EXPECT_FALSE(client.IsConnected());
    for (const std::string& line : FStatus)
        EXPECT_THAT(line, Not(HasSubstr("wrong-password-xyz")));
    FHandleFailures = true;
    // After a failed login an upload fails on the client's side, without a STOR being sent.
    EXPECT_FALSE(client.Store(Local("a.txt", "a"), "a.txt"));
    EXPECT_EQ(FServer.CountOf("STOR"), 0);
}

// The flag is set by the first report of sent bytes and read by the next poll, so the cancel falls
// into the middle of the transfer.
TEST_F(CurlFtpClientTest, CancelDuringTransferAbortsIt) {
    CurlFtpClient client;
    SetUpClient(client);
    bool cancel = false;
    client.PollCancel = [&] { return cancel; };
    client.OnPacketSent = [&](int64_t bytes) { cancel = bytes > 0; };
    ASSERT_TRUE(client.Connect());
    // 32 MB are enough to keep the upload running when the cancel arrives.
    const std::string large = RandomBytes(32 * 1024 * 1024, 3);
    EXPECT_FALSE(client.Store(Local("large.bin", large), "large.bin"));
    EXPECT_EQ(FFailed, std::vector<FtpCommand>{FtpCommand::Store});
    // The transfer was cut off in the middle, so the session is given up and a new Connect is
    // needed.
    EXPECT_FALSE(client.IsConnected());
    EXPECT_LT(FServer.Root().Read("large.bin").size(), large.size());

    // The client can connect again afterwards.
    cancel = false;
    // Left in place, this handler would set cancel again at the first bytes of the next upload.
    client.OnPacketSent = nullptr;
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.Store(Local("small.txt", "small"), "small.txt"));
    EXPECT_EQ(FServer.Root().Read("small.txt"), "small");
}

// Here the event handler itself calls Abort, where the test before answered a poll. Both ways have
// to end the running command.
TEST_F(CurlFtpClientTest, AbortFromAnEventStopsTheCommand) {
    CurlFtpClient client;
    SetUpClient(client);
    client.OnPacketSent = [&](int64_t bytes) {
        if (bytes > 0)
            client.Abort();
    };
    ASSERT_TRUE(client.Connect());
    const std::string large = RandomBytes(32 * 1024 * 1024, 4);
    FHandleFailures = false;
    try {
        client.Store(Local("large.bin", large), "large.bin");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpAborted"));
    }
}

// An exception thrown in a handler has to reach the caller of List, although libcurl, a C library,
// drives the transfer in between.
TEST_F(CurlFtpClientTest, EventHandlerExceptionLeavesTheCommand) {
    FServer.Root().Write("one.html", "1");
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    client.OnListLine = [](const LString&) { throw Exception("bad line"); };
    EXPECT_THROW(client.List(), Exception);
}

// Commands do not connect on their own: the server sees no connection at all.
TEST_F(CurlFtpClientTest, CommandsBeforeConnectFail) {
    CurlFtpClient client;
    SetUpClient(client);
    EXPECT_FALSE(client.ChangeDir("/"));
    EXPECT_FALSE(client.List());
    EXPECT_EQ(FServer.CountOf("CONNECT"), 0);
}

TEST_F(CurlFtpClientTest, MissingLocalFileIsAnOperatingSystemError) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    try {
        client.Store(FServer.Work().ProgramPath("absent.html"), "absent.html");
        FAIL() << "no exception";
    } catch (const EDos& e) {
        // Code 2 is the system's "file not found". It arrives as an exception although the fixture
        // handles failures, so a local file error does not take the way of a refused command.
        EXPECT_EQ(e.Code(), 2);
    }
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(CurlFtpClientTest, PasswordFromNetrcFile) {
    // The first record has another machine and the second another login, so the client must match
    // both before it takes a password. The right one contains a blank and therefore stands in
    // quotes.
    FServer.Work().Write("netrc", "machine other.example login web password nothing\n"
                                  "machine 127.0.0.1 login admin password wrong\n"
                                  "machine 127.0.0.1 login web password \"s3cret pass\"\n");
    CurlFtpClient client;
    SetUpClient(client);
    // Clears the password set by SetUpClient, which leaves the file as the only source.
    client.SetPassword(SecretText());
    client.SetNetrcFile(FServer.Work().ProgramPath("netrc"));
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.Store(Local("n.txt", "netrc"), "n.txt"));
    EXPECT_EQ(FServer.Root().Read("n.txt"), "netrc");
}

TEST_F(CurlFtpClientTest, NetrcWithoutTheHostIsRefused) {
    FServer.Work().Write("netrc", "machine elsewhere login web password \"s3cret pass\"\n");
    CurlFtpClient client;
    SetUpClient(client);
    client.SetPassword(SecretText());
    client.SetNetrcFile(FServer.Work().ProgramPath("netrc"));
    EXPECT_FALSE(client.Connect());
    // The missing record counts as a failure of Connect and is reported through the usual event.
    EXPECT_EQ(FFailed, std::vector<FtpCommand>{FtpCommand::Connect});
}

TEST_F(CurlFtpClientTest, PlainServerWorksWithoutTls) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.UsesTls());
    // The client asks for TLS first and goes on without it when the server declines; PROT, which
    // sets the protection of data connections, is then not sent.
    EXPECT_GE(FServer.CountOf("AUTH"), 1);
    EXPECT_EQ(FServer.CountOf("PROT"), 0);
}

// The warning comes when the server has the user name and asks for the
// password, which has not been sent yet.
TEST_F(CurlFtpClientTest, APasswordAboutToGoInClearIsWarnedOfFirst) {
    CurlFtpClient client;
    SetUpClient(client);
    std::vector<std::string> warnings;
    std::vector<std::string> commandsAtWarning;
    client.OnWarning = [&](const LString& text) {
        warnings.push_back(text.ToStdString());
        // Takes a copy of the server's log at the moment of the warning, so the checks below can
        // tell what had been sent by then.
        commandsAtWarning = FServer.Commands();
    };
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(warnings, std::vector<std::string>{"FtpPasswordInClear"});
    EXPECT_THAT(commandsAtWarning, Contains(StartsWith("USER ")));
    EXPECT_THAT(commandsAtWarning, Not(Contains(StartsWith("PASS"))));
    // The warning does not stop the login: the password is sent once afterwards.
    EXPECT_EQ(FServer.CountOf("PASS"), 1);
}

TEST_F(CurlFtpClientTest, RequiredTlsFailsAPlainServerBeforeTheLogin) {
    CurlFtpClient client;
    SetUpClient(client);
    FHandleFailures = false;
    client.SetRequireTls(true);
    std::vector<std::string> warnings;
    client.OnWarning = [&](const LString& text) { warnings.push_back(text.ToStdString()); };
    try {
        client.Connect();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpTlsRequired"));
    }
    EXPECT_FALSE(client.IsConnected());
    EXPECT_GE(FServer.CountOf("AUTH"), 1);
    // The connection is given up right after the refused AUTH, so not even the user name goes out
    // in clear.
    EXPECT_EQ(FServer.CountOf("USER"), 0);
    EXPECT_EQ(FServer.CountOf("PASS"), 0);
    // No password was about to be sent, so there is nothing to warn of.
    EXPECT_TRUE(warnings.empty());
}

// Refuses every password with a reply that echoes it, its letters' case
// changed.
class EchoingServerTest : public CurlFtpClientTest {
protected:
    EchoingServerTest() : CurlFtpClientTest(Options()) {}
    // Static because it is called to build the argument for the base class, when no part of this
    // object exists yet.
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        options.echoPassword = true;
        return options;
    }
};

// Both texts are raised to capitals before the search. Positions count from 1, so a result of 0
// means not found.
bool HoldsInAnyCase(const std::string& text, const std::string& secret) {
    return LString(text).UpperCase().Find(LString(secret).UpperCase(), 1) > 0;
}

TEST_F(EchoingServerTest, AnEchoedPasswordIsShownInNoCase) {
    // Changing the case of letters outside ASCII depends on the character set, and the second
    // password contains such letters.
    CodePage::Select("windows-1251");
    FHandleFailures = false;
    for (const std::string password : {"s3cr3t-Pa55", "Pa55-\xef\xe0\xf0\xee\xeb\xfc"}) {
        CurlFtpClient client;
        SetUpClient(client);
        client.SetPassword(SecretText(password));
        // Without this the second round could find the first round's line and pass on it.
        FStatus.clear();
        std::string message;
        try {
            client.Connect();
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_THAT(message, HasSubstr("530 Password **** refused")) << password;
        EXPECT_FALSE(HoldsInAnyCase(message, password)) << message;
        EXPECT_FALSE(HoldsInAnyCase(client.LastReply().ToStdString(), password));
        // Makes sure that the masked reply was among the status lines; with no lines at all the
        // loop would have checked nothing.
        bool echoed = false;
        for (const std::string& line : FStatus) {
            EXPECT_FALSE(HoldsInAnyCase(line, password)) << line;
            echoed = echoed || line.find("530 Password ****") != std::string::npos;
        }
        EXPECT_TRUE(echoed) << password;
    }
}

// Ports run from 1 to 65535 and timeouts from 1 to 3600000. The proxy's port is checked only when
// a proxy is named, since an empty name means none is used.
TEST(CurlFtpClientSettings, OutOfRangeValuesAreRefused) {
    CurlFtpClient client;
    EXPECT_THROW(client.SetPort(0), Exception);
    EXPECT_THROW(client.SetPort(65536), Exception);
    EXPECT_THROW(client.SetPort(-21), Exception);
    EXPECT_THROW(client.SetTimeout(0), Exception);
    EXPECT_THROW(client.SetTimeout(3600 * 1000 + 1), Exception);
    EXPECT_THROW(client.SetProxy("proxy", 0), Exception);
    EXPECT_NO_THROW(client.SetProxy("", 0));
    EXPECT_NO_THROW(client.SetPort(65535));
    EXPECT_NO_THROW(client.SetTimeout(1));
}

TEST(CurlFtpClientSettings, BadServerNameIsRefused) {
    for (const char* host : {"", "bad/host", "a b", "host@x"}) {
        CurlFtpClient client;
        client.SetHost(host);
        // Even with failures handled, a bad name throws, so it does not count as an ordinary
        // failure of the command.
        client.OnFailure = [](FtpCommand, bool& handled) { handled = true; };
        EXPECT_THROW(client.Connect(), Exception) << host;
    }
}

TEST(CurlFtpClientConnect, NothingListeningFails) {
    // A port that was free a moment ago.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets bind choose a free one; getsockname then tells which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);

    CurlFtpClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(ntohs(address.sin_port));
    client.SetUser("web");
    try {
        client.Connect();
        // No failure handler is set, so the failed Connect has to throw.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpCannotConnect"));
    }
}

TEST(CurlFtpClientConnect, SilentServerTimesOut) {
    // Accepts the TCP connection (in the backlog) but never greets.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the system completes incoming connections by itself. As nothing accepts or
    // writes, the client connects and then waits for a greeting.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);

    CurlFtpClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(ntohs(address.sin_port));
    client.SetUser("web");
    client.SetTimeout(1000);
    try {
        client.Connect();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpTimedOut"));
    }
    ::close(fd);
}

class StallingServerTest : public CurlFtpClientTest {
protected:
    StallingServerTest() : CurlFtpClientTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        // The server takes MKD but does not answer it, while the login and other commands work as
        // usual.
        options.stall = {"MKD"};
        return options;
    }
};

TEST_F(StallingServerTest, UnansweredCommandTimesOut) {
    CurlFtpClient client;
    SetUpClient(client);
    // Replaces the 10000 from SetUpClient, so the test does not wait longer than it must.
    client.SetTimeout(1000);
    FHandleFailures = false;
    ASSERT_TRUE(client.Connect());
    try {
        client.MakeDir("never");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpTimedOut"));
    }
    // A late reply to MKD could otherwise be taken for the answer to the next command, so the
    // connection is given up.
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(StallingServerTest, CancelStopsAWaitingCommand) {
    CurlFtpClient client;
    SetUpClient(client);
    FHandleFailures = false;
    ASSERT_TRUE(client.Connect());
    int polls = 0;
    // Set after Connect, so only polls during MakeDir count. Three answer no and the fourth yes,
    // which must end the wait well before the timeout.
    client.PollCancel = [&] { return ++polls > 3; };
    try {
        client.MakeDir("never");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpAborted"));
    }
}

class DroppingServerTest : public CurlFtpClientTest {
protected:
    DroppingServerTest() : CurlFtpClientTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        options.dropAfterBytes = 256 * 1024;
        return options;
    }
};

TEST_F(DroppingServerTest, DroppedConnectionFailsTheUploadAndIsNotRenewed) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    // 8 MB is 32 times the 256 KB after which the server drops the connection, so the drop falls
    // inside the upload.
    const std::string large = RandomBytes(8 * 1024 * 1024, 5);
    EXPECT_FALSE(client.Store(Local("large.bin", large), "large.bin"));
    EXPECT_FALSE(client.IsConnected());
    // The next command does not silently log in again (it would land in the
    // login directory).
    EXPECT_FALSE(client.Store(Local("small.txt", "x"), "small.txt"));
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
    EXPECT_FALSE(FServer.Root().Exists("small.txt"));
}

class HangingUpServerTest : public CurlFtpClientTest {
protected:
    HangingUpServerTest() : CurlFtpClientTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        // The server answers the command and then closes, so the client believes itself connected
        // until its next command.
        options.closeAfter = {"CWD"};
        return options;
    }
};

TEST_F(HangingUpServerTest, ConnectionClosedByTheServerIsNotRenewedSilently) {
    CurlFtpClient client;
    SetUpClient(client);
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.MakeDir("site"));
    ASSERT_TRUE(client.ChangeDir("site")); // answered, then the server hangs up
    // A new login would start in the home folder, not in site.
    FHandleFailures = false;
    try {
        client.Store(Local("a.html", "a"), "a.html");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Only the common beginning of the message names is checked, as the closed connection may
        // be noticed at different points.
        EXPECT_THAT(e.what(), HasSubstr("Ftp"));
    }
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
    // The file may be in neither place: the home folder would mean a silent new login, and site a
    // session that should be gone.
    EXPECT_FALSE(FServer.Root().Exists("a.html"));
    EXPECT_FALSE(FServer.Root().Exists("site/a.html"));
}

class TlsServerTest : public CurlFtpClientTest {
protected:
    TlsServerTest() : CurlFtpClientTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        options.tls = true;
        return options;
    }
};

TEST_F(TlsServerTest, LoginAndDataAreProtectedWhenOffered) {
    CurlFtpClient client;
    SetUpClient(client);
    // The server shows a certificate from its own file, which has to be named as trusted or
    // Connect fails.
    client.SetTrustedCertificates(platform::FromNativePath(FServer.CertificateFile()));
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.UsesTls());
    const std::string bytes = RandomBytes(200 * 1024, 9);
    ASSERT_TRUE(client.Store(Local("t.bin", bytes), "t.bin"));
    ASSERT_TRUE(client.List());
    EXPECT_EQ(FServer.Root().Read("t.bin"), bytes);
    const std::vector<std::string> commands = FServer.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[1].substr(0, 4), "AUTH"); // before USER
    // PROT P asks for encrypted data connections; without it, only the commands would be
    // protected, not the files.
    EXPECT_EQ(FServer.CountOf("PROT P"), 1);
    EXPECT_EQ(FServer.CountOf("CONNECT"), 1);
}

TEST_F(CurlFtpClientTest, ControlAndDataGoThroughASocksProxy) {
    // The proxy is a separate process that writes one line to its log for each connection it
    // makes.
    TestProcess proxy({"/usr/bin/python3", std::string(ZIMRA_PUBLISH_TEST_DIR) + "/socks_proxy.py",
                       "--log", FServer.Work().Native("proxy.log")},
                      FServer.Work().Native("proxy.err"));
    CurlFtpClient client;
    SetUpClient(client);
    client.SetProxy("127.0.0.1", proxy.Port());
    ASSERT_TRUE(client.Connect());
    const std::string bytes = RandomBytes(100000, 11);
    ASSERT_TRUE(client.Store(Local("p.bin", bytes), "p.bin"));
    ASSERT_TRUE(client.List());
    client.Disconnect();
    EXPECT_EQ(FServer.Root().Read("p.bin"), bytes);
    const std::string log = FServer.Work().Read("proxy.log");
    // The control connection, then one data connection each for STOR and LIST.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    EXPECT_THAT(log, HasSubstr("CONNECT 127.0.0.1:" + std::to_string(FServer.Port())));
}

TEST_F(CurlFtpClientTest, ProxyThatIsNotThereFailsTheConnect) {
    CurlFtpClient client;
    SetUpClient(client);
    client.SetProxy("127.0.0.1", 1); // nothing listens on port 1
    EXPECT_FALSE(client.Connect());
    // The client must not go round a dead proxy and connect directly.
    EXPECT_EQ(FServer.CountOf("CONNECT"), 0);
}

TEST_F(TlsServerTest, RequiredTlsIsUsedWhenOffered) {
    CurlFtpClient client;
    SetUpClient(client);
    client.SetTrustedCertificates(platform::FromNativePath(FServer.CertificateFile()));
    client.SetRequireTls(true);
    std::vector<std::string> warnings;
    client.OnWarning = [&](const LString& text) { warnings.push_back(text.ToStdString()); };
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.UsesTls());
    ASSERT_TRUE(client.Store(Local("r.txt", "required"), "r.txt"));
    EXPECT_EQ(FServer.Root().Read("r.txt"), "required");
    EXPECT_EQ(FServer.CountOf("PROT P"), 1);
    // Over TLS the password does not go in clear, so the warning must not come.
    EXPECT_TRUE(warnings.empty());
}

// Without the server's certificate among the trusted ones the login has to stop before USER, and
// must not fall back to an unprotected session.
TEST_F(TlsServerTest, UntrustedCertificateIsRefused) {
    CurlFtpClient client;
    SetUpClient(client);
    EXPECT_FALSE(client.Connect());
    EXPECT_EQ(FServer.CountOf("USER"), 0);
}

} // namespace
