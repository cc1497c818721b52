// The publishing run against the loopback FTP server.
#include "tests/publish/PublishFixture.h"

#include "common/MessageFormat.h"
#include "common/Messages.h"

#include "publish/FtpClient.h"

#include <gmock/gmock.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstdio>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Carries out whole publishing runs against a loopback FTP server and checks the result, the log,
// the questions put to the user, the server's files and the commands it received. A test usually
// sets up entries with Project, local files with Output and server files with Remote, then calls
// Publish, whose optional callback adjusts the request before the run. Tests that cancel, repeat
// or set up the client themselves build a CurlFtpClient and a PublishRun directly. Command counts
// add up over the runs of one test, so later checks include earlier runs. Fixtures that need
// another kind of server pass its options to the base constructor. Times are in seconds.
constexpr int64_t Hour = 3600;

// Three rounds of the 256 values give 768 bytes. They include zero, CR, LF and 0x1A, so a transfer
// in text mode or one that stops at a zero byte would change them.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    return bytes;
}

// Builds the log line for a sent file from message 41, so tests can count it or wait for it in
// whatever language is loaded. The name has to be spelled as the run logs it, for example
// "img\logo.gif" for an entry written that way.
std::string Uploaded(const std::string& name) {
    return FormatMes(41, LString(name)).ToStdString();
}

class PublishRunTest : public PublishTest {};

TEST_F(PublishRunTest, AllFilesArriveByteForByteInFoldersCreatedOnTheWay) {
    // One entry has the source styles\site.css and the output css\deep\site.css, which shows that
    // the remote path follows the output name.
    Project({"index.zmt*index.html**0", "about.html*about.html**0",
             "img\\logo.gif*img\\logo.gif**0", "styles\\site.css*css\\deep\\site.css**0",
             "my page.html*my page.html**0", "data.bin*data.bin**0"});
    const std::string binary = AllBytes();
    FTP_Params params = Connection("site\\docs");
    const PublishResult result = Publish(params, UploadChoice::All, [&](PublishRequest& request) {
        // The files are written only by the make step, so the run has to make the site before it
        // looks for the outputs.
        request.Make = [&] {
            Output("index.html", "<html>index</html>\r\n");
            Output("about.html", "<p>about</p>");
            Output("img/logo.gif", binary);
            Output("css/deep/site.css", "body { color: red }\n");
            Output("my page.html", "spaces");
            // The length is passed because the text starts with a zero byte and would otherwise be
            // taken as empty.
            Output("data.bin", std::string("\0\r\n\x1A", 4));
            return true;
        };
    });

    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(result.Uploaded, 6);
    EXPECT_EQ(server.Root().Read("site/docs/index.html"), "<html>index</html>\r\n");
    EXPECT_EQ(server.Root().Read("site/docs/about.html"), "<p>about</p>");
    EXPECT_EQ(server.Root().Read("site/docs/img/logo.gif"), binary);
    EXPECT_EQ(server.Root().Read("site/docs/css/deep/site.css"), "body { color: red }\n");
    EXPECT_EQ(server.Root().Read("site/docs/my page.html"), "spaces");
    EXPECT_EQ(server.Root().Read("site/docs/data.bin"), std::string("\0\r\n\x1A", 4));
    // Two levels are missing, site and docs, yet the user is asked once, with the whole path in
    // its slash form.
    EXPECT_THAT(ui.Questions, ElementsAre(FormatMes(40, "/site/docs").ToStdString()));

    // The folder's parent is listed before the folder is created.
    EXPECT_THAT(
        Steps(),
        ElementsAre(MesName("ConnectFTP").ToStdString(), MesName("SetDirectory").ToStdString(),
                    MesName("GetFilesList").ToStdString(), MesName("GetFilesList").ToStdString(),
                    MesName("ClearingDirectory").ToStdString(),
                    MesName("UploadAllFiles").ToStdString(), MesName("DisconnectFTP").ToStdString(),
                    MesName("Success").ToStdString()));
    // Each name is logged with backslashes and exactly once, so a file is not sent twice.
    for (const char* name : {"about.html", "css\\deep\\site.css", "data.bin", "img\\logo.gif",
                             "index.html", "my page.html"})
        EXPECT_EQ(LogCount(Uploaded(name)), 1) << name;
    EXPECT_GT(progressEvents, 0);
    // The listings and the six uploads share a single connection, which is closed with QUIT.
    EXPECT_EQ(server.CountOf("CONNECT"), 1);
    EXPECT_EQ(server.CountOf("QUIT"), 1);
}

TEST_F(PublishRunTest, AFolderThatIsRefusedEndsTheRunAsCanceled) {
    Project({"index.html*index.html**0"});
    Output("index.html", "x");
    // The user says no to creating the remote folder.
    ui.Answer = false;
    const PublishResult result = Publish(Connection("\\a\\b"), UploadChoice::All);
    // A refusal is the user's decision, so it counts as a cancel and not as a failure.
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    EXPECT_EQ(ui.Questions.size(), 1u);
    EXPECT_FALSE(server.Root().Exists("a"));
    EXPECT_EQ(server.CountOf("MKD"), 0);
    EXPECT_EQ(server.CountOf("STOR"), 0);
    // Asserted first, because the next line subtracts 2 from an unsigned size, which would wrap
    // around on a shorter list.
    ASSERT_GE(Steps().size(), 2u);
    // The run still disconnects before it reports how it ended.
    EXPECT_EQ(Steps()[Steps().size() - 2], MesName("DisconnectFTP").ToStdString());
    EXPECT_EQ(Steps().back(), MesName("Canceled").ToStdString());
}

TEST_F(PublishRunTest, OnlyTheMissingLevelsOfTheRemoteFolderAreCreated) {
    Project({"index.html*index.html**0"});
    Output("index.html", "x");
    // Writing this file makes a and a/b exist on the server, so that only c and d are missing.
    Remote("a/b/old.txt", "old");
    const PublishResult result = Publish(Connection("a/b/c/d"), UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(server.Root().Read("a/b/c/d/index.html"), "x");
    EXPECT_EQ(server.Root().Read("a/b/old.txt"), "old");
    // One MKD for c and one for d. A third would mean that an existing level was created again.
    EXPECT_EQ(server.CountOf("MKD"), 2);
}

TEST_F(PublishRunTest, AnExistingRemoteFolderIsEnteredWithoutAQuestion) {
    Project({"index.html*index.html**0"});
    Output("index.html", "new");
    Remote("pub/index.html", "old");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    // The question is tied to creating a folder, so an existing one must not raise it.
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(server.Root().Read("pub/index.html"), "new");
    EXPECT_EQ(server.CountOf("MKD"), 0);
}

TEST_F(PublishRunTest, ARemoteFolderThatIsAFileFails) {
    Project({"index.html*index.html**0"});
    Output("index.html", "new");
    // The remote folder's name is taken by a plain file, so it can be neither entered nor created.
    Remote("pub", "a file");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    // The user is not offered to create a folder that cannot be made, and the file in its place
    // stays as it was.
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(server.Root().Read("pub"), "a file");
    EXPECT_EQ(Steps().back(), MesName("Failure").ToStdString());
    EXPECT_EQ(server.CountOf("STOR"), 0);
}

TEST_F(PublishRunTest, NoRemoteFolderUploadsIntoTheLoginFolder) {
    Project({"index.html*index.html**0", "img\\a.gif*img\\a.gif**0"});
    Output("index.html", "x");
    Output("img/a.gif", "gif");
    // With an empty remote folder the paths start at the folder the login lands in.
    const PublishResult result = Publish(Connection(""), UploadChoice::Changed);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(server.Root().Read("index.html"), "x");
    EXPECT_EQ(server.Root().Read("img/a.gif"), "gif");
    // There is no folder to change to, so that step is left out of the log and not shown as an
    // empty one.
    EXPECT_THAT(Steps(), Not(Contains(MesName("SetDirectory").ToStdString())));
}

// The "Changed" rule, with the server listing in both formats.
class ChangedRuleTest : public PublishTest, public ::testing::WithParamInterface<bool> {
protected:
    // Options is called while the base class is still being built, so it has to be static.
    // GetParam is static as well and can be used that early.
    ChangedRuleTest() : PublishTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        // The parameter picks the listing format: true for the DOS style, false for the Unix
        // style.
        options.dosListing = GetParam();
        return options;
    }
};

// A file is left alone only if the server's copy has the same size and is newer. Texts of chosen
// length put each entry on one side of that rule: "local" and "REMOT" have 5 bytes, "REMOTE" has
// 6.
TEST_P(ChangedRuleTest, OnlyFilesThatTheServerDoesNotHaveNewerAreUploaded) {
    Project({"same.html*same.html**0", "older.html*older.html**0", "size.html*size.html**0",
             "new.html*new.html**0", "img\\same.gif*img\\same.gif**0",
             "img\\older.gif*img\\older.gif**0", "css\\new.css*css\\new.css**0"});
    // The local files are two hours old, so a server copy one hour newer still lies in the past.
    // Gaps of an hour also outlast listings that give times only to the minute.
    const int64_t made = NowSeconds() - 2 * Hour;
    for (const char* name :
         {"same.html", "older.html", "size.html", "new.html", "img/same.gif", "img/older.gif"})
        Output(name, "local", made);
    // The server has no css folder, so this entry also needs one to be created.
    Output("css/new.css", "local", made);
    Remote("pub/same.html", "REMOT", made + Hour);
    Remote("pub/older.html", "REMOT", made - Hour);
    // This copy is newer, but 6 bytes against 5 are enough to have the file sent.
    Remote("pub/size.html", "REMOTE", made + Hour);
    Remote("pub/img/same.gif", "REMOT", made + Hour);
    Remote("pub/img/older.gif", "REMOT", made - Hour);

    const PublishResult result = Publish(Connection("pub"), UploadChoice::Changed);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    // The server's text is still there, which proves that this file was skipped and not sent
    // again.
    EXPECT_EQ(server.Root().Read("pub/same.html"), "REMOT");
    EXPECT_EQ(server.Root().Read("pub/older.html"), "local");
    EXPECT_EQ(server.Root().Read("pub/size.html"), "local");
    EXPECT_EQ(server.Root().Read("pub/new.html"), "local");
    EXPECT_EQ(server.Root().Read("pub/img/same.gif"), "REMOT");
    EXPECT_EQ(server.Root().Read("pub/img/older.gif"), "local");
    EXPECT_EQ(server.Root().Read("pub/css/new.css"), "local");
    // Sent are older.html, size.html, new.html, img/older.gif and css/new.css. The two files named
    // same are left alone, which accounts for all seven entries.
    EXPECT_EQ(result.Uploaded, 5);
    EXPECT_EQ(result.Unchanged, 2);
    EXPECT_EQ(LogCount(Uploaded("same.html")), 0);
    EXPECT_THAT(Steps(), Contains(MesName("UploadChangedFiles").ToStdString()));
    EXPECT_EQ(server.CountOf("STOR"), 5);
    // Without clearing, outdated files are overwritten in place and not deleted first.
    EXPECT_EQ(server.CountOf("DELE"), 0);
}

INSTANTIATE_TEST_SUITE_P(ListingFormats, ChangedRuleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned word becomes the end of the test's name, where the
                             // framework allows no spaces or punctuation.
                             return info.param ? "Dos" : "Unix";
                         });

TEST_F(PublishRunTest, ClearingWithAllDeletesEveryRemoteFileButNeverAFolder) {
    Project({"index.html*index.html**0"});
    Output("index.html", "new");
    Remote("pub/old.html", "old");
    // The spaces check that a name is taken whole from the listing and reaches DELE uncut.
    Remote("pub/notes with spaces.txt", "old");
    // A file one level down shows how deep the clearing goes.
    Remote("pub/keep/inner.html", "inner");
    FTP_Params params = Connection("pub");
    params.ClearDirectory = true;
    const PublishResult result = Publish(params, UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/index.html", "pub/keep/",
                                                             "pub/keep/inner.html"}));
    // Only the two files directly in pub are deleted. The folder keep stays, and so does the file
    // in it.
    EXPECT_EQ(result.Deleted, 2);
    EXPECT_EQ(server.CountOf("RMD"), 0);
    EXPECT_THAT(server.Commands(), Not(Contains("DELE keep")));
}

TEST_F(PublishRunTest, ClearingWithChangedDeletesOnlyWhatIsUploadedAgain) {
    // The entry of d.html carries a 1 in its last field, which takes it out of the upload.
    Project({"a.html*a.html**0", "b.html*b.html**0", "d.html*d.html***1"});
    const int64_t made = NowSeconds() - 2 * Hour;
    Output("a.html", "new a", made);
    Output("b.html", "new b", made);
    Output("d.html", "new d", made);
    Remote("pub/a.html", "old a", made - Hour);
    // This copy is newer and, like the local file, 5 bytes long, so b.html counts as unchanged.
    Remote("pub/b.html", "old b", made + Hour);
    Remote("pub/d.html", "old d", made - Hour);
    // No entry of the project makes this file. With Changed it has to survive the clearing, while
    // All would delete it.
    Remote("pub/other.html", "other", made - Hour);
    FTP_Params params = Connection("pub");
    params.ClearDirectory = true;
    const PublishResult result = Publish(params, UploadChoice::Changed);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(server.Root().Read("pub/a.html"), "new a");
    EXPECT_EQ(server.Root().Read("pub/b.html"), "old b");
    // The server's copy is older than the local one, so only the entry's flag keeps it from being
    // replaced or deleted.
    EXPECT_EQ(server.Root().Read("pub/d.html"), "old d");
    EXPECT_EQ(server.Root().Read("pub/other.html"), "other");
    EXPECT_THAT(server.Commands(), Contains("DELE a.html"));
    // Of four remote files only a.html is both outdated and due to be sent, so it alone is
    // deleted.
    EXPECT_EQ(server.CountOf("DELE"), 1);
}

TEST_F(PublishRunTest, AnEntryWhoseCompilationIsDisabledIsNeverUploaded) {
    // The entries cover the last field left out, set to 1 and set to 0. Only the 1 disables an
    // entry.
    Project({"a.html*a.html**0", "d.zmt*d.html**0*1", "e.html*e.html**0*0"});
    Output("a.html", "a");
    // The output exists, so its absence on the server can only come from the flag.
    Output("d.html", "d");
    Output("e.html", "e");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/a.html", "pub/e.html"}));
}

// gone.html has an entry but no file. The run passes over it and still ends as a success.
TEST_F(PublishRunTest, AMissingOutputIsNotUploaded) {
    Project({"a.html*a.html**0", "gone.html*gone.html**0"});
    Output("a.html", "a");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/a.html"}));
}

TEST_F(PublishRunTest, NamesThatWouldLeaveTheRemoteFolderAreRefusedAndReported) {
    // The four bad names climb out directly, climb out after going down one level, start at the
    // root and name a drive.
    Project({"ok.html*ok.html**0", "evil.zmt*..\\evil.html**0", "up.zmt*sub\\..\\..\\up.html**0",
             "abs.zmt*\\abs.html**0", "drive.zmt*C:\\x.html**0"});
    Output("ok.html", "ok");
    // These two files lie where the climbing names lead from the output folder, so the names are
    // refused for what they are and not because a file is missing.
    site.Write("evil.html", "evil");
    site.Write("up.html", "up");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    // The good file is still sent, but a single refused name is enough to turn the result into a
    // failure.
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_EQ(result.Refused, 4);
    EXPECT_EQ(result.Uploaded, 1);
    EXPECT_THAT(result.Error.ToStdString(), HasSubstr("4"));
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/ok.html"}));
    const std::string refused = "*** " + MesName("FtpUnsafeRemoteName").ToStdString() + ": ";
    // The log shows the name as the project spells it, so the user can find the entry.
    EXPECT_THAT(log, Contains(refused + "..\\evil.html"));
    EXPECT_THAT(log, Contains(refused + "sub\\..\\..\\up.html"));
    EXPECT_THAT(Steps(), Contains(MesName("DisconnectFTP").ToStdString()));
    EXPECT_EQ(Steps().back(), MesName("Failure").ToStdString());
    // The refusal has to come before anything is sent, so no command may carry the climbing part,
    // not even one that changes folders.
    for (const std::string& command : server.Commands())
        EXPECT_THAT(command, Not(HasSubstr(".."))) << command;
}

TEST_F(PublishRunTest, APlainServerIsWarnedOfOrRefusedWhenTlsIsRequired) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    // Without the TLS requirement the run goes on over an open connection and only warns.
    const PublishResult plain = Publish(Connection("pub"), UploadChoice::All);
    ASSERT_EQ(plain.Status, PublishStatus::Success) << plain.Error.ToStdString();
    const auto warning =
        std::find(log.begin(), log.end(), MesName("FtpPasswordInClear").ToStdString());
    // The iterator has to be valid before its position is compared on the next line.
    ASSERT_NE(warning, log.end());
    // The warning has to come before the file's line, not after the work is done.
    EXPECT_LT(warning, std::find(log.begin(), log.end(), Uploaded("a.html")));
    EXPECT_EQ(server.CountOf("PASS"), 1);

    FTP_Params required = Connection("pub");
    required.RequireTls = true;
    const PublishResult byConnection = Publish(required, UploadChoice::All);
    // The requirement can come from the stored connection or from the request of a single run, and
    // either one alone must be enough.
    const PublishResult byRequest =
        Publish(Connection("pub"), UploadChoice::All,
                [](PublishRequest& request) { request.RequireTls = true; });
    for (const PublishResult& result : {byConnection, byRequest}) {
        EXPECT_EQ(result.Status, PublishStatus::Failure);
        EXPECT_THAT(result.Error.ToStdString(), HasSubstr(MesName("FtpTlsRequired").ToStdString()));
    }
    // The one PASS and the one USER belong to the first run. Unchanged counts show that the two
    // refused runs sent neither the login name nor the password.
    EXPECT_EQ(server.CountOf("PASS"), 1);
    EXPECT_EQ(server.CountOf("USER"), 1);
}

// 1251 and KOI8-R bytes of "Привет", and the ISO-8859-5 ones.
const std::string Privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string PrivetKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
const std::string PrivetIso5 = "\xBF\xE0\xD8\xD2\xD5\xE2";

// The set is both declared in the head and used for the body, so comparing whole pages checks the
// recoded text and the rewritten declaration together.
std::string Page(const std::string& charset, const std::string& body) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
           "\"></head><body>" + body + "</body></html>\r\n";
}

// The source set comes from the page's own declaration, or is windows-1251 where there is none.
// HTML and text files are recoded, while the image and the style sheet go out as they are.
TEST_F(PublishRunTest, RecodedFilesAreSentInTheConnectionsSetWithTheirDeclarationRewritten) {
    Project({"page.html*page.html**0", "old.htm*old.htm**0", "plain.html*plain.html**0",
             "notes.txt*notes.txt**0", "logo.gif*logo.gif**0", "style.css*style.css**0"});
    Output("page.html", Page("windows-1251", Privet1251));
    // The declaration has to be obeyed here: read as windows-1251, these bytes would turn into
    // other letters.
    Output("old.htm", Page("iso-8859-5", PrivetIso5));
    // A page without a declaration is recoded too, and none is added to it.
    Output("plain.html", "<p>" + Privet1251 + "</p>");
    Output("notes.txt", Privet1251 + "\r\n");
    // The bytes above 127 would change if the recoding touched this file.
    Output("logo.gif", AllBytes());
    Output("style.css", "/* " + Privet1251 + " */");
    FTP_Params params = Connection("pub");
    params.RecodeCharset = "koi8-r";
    const PublishResult result = Publish(params, UploadChoice::All);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();

    EXPECT_EQ(server.Root().Read("pub/page.html"), Page("koi8-r", PrivetKoi8));
    EXPECT_EQ(server.Root().Read("pub/old.htm"), Page("koi8-r", PrivetKoi8));
    EXPECT_EQ(server.Root().Read("pub/plain.html"), "<p>" + PrivetKoi8 + "</p>");
    EXPECT_EQ(server.Root().Read("pub/notes.txt"), PrivetKoi8 + "\r\n");
    EXPECT_EQ(server.Root().Read("pub/logo.gif"), AllBytes());
    EXPECT_EQ(server.Root().Read("pub/style.css"), "/* " + Privet1251 + " */");
    // The local files stay as they were, and no temporary file is left.
    EXPECT_EQ(site.Read("out/page.html"), Page("windows-1251", Privet1251));
    // Recoded copies are written to temporary files whose names start with mupl, and the run has
    // to remove them.
    EXPECT_THAT(temp.List(), Not(Contains(StartsWith("mupl"))));
}

TEST_F(PublishRunTest, EachRecodeBoxDecidesForItsKindOfFile) {
    Project({"page.html*page.html**0", "notes.txt*notes.txt**0"});
    Output("page.html", Page("windows-1251", Privet1251));
    Output("notes.txt", Privet1251);
    FTP_Params params = Connection("pub");
    params.RecodeCharset = "koi8-r";
    // The two switches are set against each other, so a run that looked at only one of them would
    // get one of the files wrong.
    params.RecodeHtml = false;
    params.RecodeText = true;
    ASSERT_EQ(Publish(params, UploadChoice::All).Status, PublishStatus::Success);
    EXPECT_EQ(server.Root().Read("pub/page.html"), Page("windows-1251", Privet1251));
    EXPECT_EQ(server.Root().Read("pub/notes.txt"), PrivetKoi8);
}

// The declared name shrinks from 12 characters to 6 and the body keeps its 6 bytes, so the page
// sent is 6 bytes shorter than the local file. Comparing the local size would upload it on each
// run.
TEST_F(PublishRunTest, ARecodedFileIsComparedByTheSizeThatIsSent) {
    Project({"page.html*page.html**0"});
    const int64_t made = NowSeconds() - 2 * Hour;
    Output("page.html", Page("windows-1251", Privet1251), made);
    // The server holds exactly what an earlier recoded upload would have left, with a newer time.
    Remote("pub/page.html", Page("koi8-r", PrivetKoi8), made + Hour);
    FTP_Params params = Connection("pub");
    params.RecodeCharset = "koi8-r";
    const PublishResult result = Publish(params, UploadChoice::Changed);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(result.Unchanged, 1);
    EXPECT_EQ(server.CountOf("STOR"), 0);
}

TEST_F(PublishRunTest, AnUnusableRecodeTableFailsBeforeConnecting) {
    Project({"page.html*page.html**0"});
    Output("page.html", "x");
    // This table file exists but has only 100 bytes, so finding a file by the name is not enough.
    program.folder.Write("short.chs", std::string(100, 'x'));
    // The last two names contain path separators, and a set's name must not lead to another
    // folder.
    for (const char* name : {"koi8-u", "short", "..\\koi8-r", "a/b"}) {
        FTP_Params params = Connection("pub");
        params.RecodeCharset = name;
        const PublishResult result = Publish(params, UploadChoice::All);
        EXPECT_EQ(result.Status, PublishStatus::Failure) << name;
        EXPECT_FALSE(result.Error.IsEmpty()) << name;
    }
    // The table is checked first, so none of the four runs gets as far as the server.
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
}

TEST_F(PublishRunTest, CancelBetweenUploadsEndsTheRunAsCanceled) {
    Project({"a.html*a.html**0", "b.html*b.html**0", "c.html*c.html**0"});
    for (const char* name : {"a.html", "b.html", "c.html"})
        Output(name, name);
    const PublishResult result =
        Publish(Connection("pub"), UploadChoice::All, [this](PublishRequest& request) {
            // The poll answers yes as soon as the line for a.html is logged. That file is complete
            // by then, and b.html must not be started.
            request.PollCancel = [this] { return LogCount(Uploaded("a.html")) > 0; };
        });
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    EXPECT_EQ(result.Uploaded, 1);
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/a.html"}));
    const std::vector<std::string> steps = Steps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], MesName("DisconnectFTP").ToStdString());
    EXPECT_EQ(steps.back(), MesName("Canceled").ToStdString());
    // A cancelled run still takes its leave of the server with QUIT.
    EXPECT_EQ(server.CountOf("QUIT"), 1);
}

TEST_F(PublishRunTest, TheCancelButtonStopsTheRun) {
    Project({"a.html*a.html**0", "b.html*b.html**0"});
    Output("a.html", "a");
    Output("b.html", "b");
    CurlFtpClient client;
    PublishEvents events;
    // The run takes its events when it is built, so the log callback can reach it only through a
    // pointer that is filled in afterwards.
    PublishRun* running = nullptr;
    events.Log = [&](const LString& line) {
        log.push_back(line.ToStdString());
        // Cancel is called from inside the run's own log callback, so it has to work while the run
        // is busy.
        if (line == Uploaded("a.html").c_str())
            running->Cancel();
    };
    PublishRun run(*project, Connection("pub"), client, store, events);
    running = &run;
    const PublishResult result = run.Run(PublishRequest());
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    EXPECT_EQ(Tree(server.Root()), (std::vector<std::string>{"pub/", "pub/a.html"}));
    EXPECT_EQ(Steps().back(), MesName("Canceled").ToStdString());
}

TEST_F(PublishRunTest, ARunCanBeStartedAgainAndSeesTheServerAnew) {
    Project({"a.html*a.html**0", "img\\b.gif*img\\b.gif**0"});
    const int64_t made = NowSeconds() - 2 * Hour;
    Output("a.html", "a", made);
    Output("img/b.gif", "b", made);
    CurlFtpClient client;
    // The same run object is used twice, with no event callbacks set at all.
    PublishRun run(*project, Connection("pub"), client, store, PublishEvents());
    PublishRequest request;
    request.Choice = UploadChoice::Changed;
    ASSERT_EQ(run.Run(request).Status, PublishStatus::Success);
    run.Cancel(); // outside a run: no effect on the next one
    // Takes away what the first run sent. A listing kept from that run would still show both files
    // as unchanged, and nothing would be sent.
    std::filesystem::remove_all(server.Root().Native("pub"));
    const PublishResult again = run.Run(request);
    ASSERT_EQ(again.Status, PublishStatus::Success) << again.Error.ToStdString();
    // Both files and the img folder have to be put back, so the second run also has to forget
    // which folders it created.
    EXPECT_EQ(again.Uploaded, 2);
    EXPECT_EQ(server.Root().Read("pub/img/b.gif"), "b");
}

TEST_F(PublishRunTest, CancelDuringATransferAbortsItAndRemovesTheTemporaryFile) {
    Project({"big.txt*big.txt**0", "z.html*z.html**0"});
    // At 32 MiB the transfer lasts long enough for progress to be reported before it is complete.
    Output("big.txt", std::string(32 * 1024 * 1024, 'a'));
    Output("z.html", "z");
    FTP_Params params = Connection("pub");
    // Recoding makes the run send a temporary copy of the text file, which is what the check on
    // the temporary folder needs.
    params.RecodeCharset = "koi8-r";
    const PublishResult result =
        Publish(params, UploadChoice::All, [this](PublishRequest& request) {
            // The first progress event turns the poll to yes, so the cancel lands in the middle of
            // big.txt.
            request.PollCancel = [this] { return progressEvents > 0; };
        });
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    // The file that was broken off does not count as uploaded.
    EXPECT_EQ(result.Uploaded, 0);
    EXPECT_FALSE(server.Root().Exists("pub/z.html"));
    EXPECT_THAT(temp.List(), Not(Contains(StartsWith("mupl"))));
    EXPECT_EQ(Steps().back(), MesName("Canceled").ToStdString());
}

TEST_F(PublishRunTest, ACancelledPasswordPromptSendsNoCommand) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    FTP_Params params = Connection("pub");
    params.Password.Clear();
    // The stored password is empty, so the run has to ask, and the user closes the prompt.
    ui.PasswordReply = UiHost::PasswordAnswer::Cancelled;
    const PublishResult result = Publish(params, UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    // The prompt is shown once and names the account as user@host.
    EXPECT_THAT(ui.PasswordLogins, ElementsAre("web@127.0.0.1"));
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
    // The password is asked for before the connect step is logged, so only the closing steps
    // appear.
    EXPECT_THAT(Steps(), ElementsAre(MesName("DisconnectFTP").ToStdString(),
                                     MesName("Canceled").ToStdString()));
}

TEST_F(PublishRunTest, AConnectionWithoutAKeptPasswordAsksEveryTime) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    FTP_Params params = Connection("pub");
    params.Password.Clear();
    ui.PasswordReply = UiHost::PasswordAnswer::Ok;
    ui.TypedPassword = FtpTestServer::Password;
    EXPECT_EQ(Publish(params, UploadChoice::All).Status, PublishStatus::Success);
    EXPECT_EQ(Publish(params, UploadChoice::All).Status, PublishStatus::Success);
    // Two runs give two prompts, so a typed password is used for its own run and not kept for the
    // next one.
    EXPECT_EQ(ui.PasswordLogins.size(), 2u);
    EXPECT_EQ(server.Root().Read("pub/a.html"), "a");
}

// The reply of the password prompt is not set here, unlike in the two tests above. The lack of a
// password is then a failure and not a cancel.
TEST_F(PublishRunTest, WithoutAnyoneToAskAndNoPasswordTheRunFails) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    FTP_Params params = Connection("pub");
    params.Password.Clear();
    const PublishResult result = Publish(params, UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_THAT(result.Error.ToStdString(), HasSubstr(MesName("FtpNoPassword").ToStdString()));
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
}

TEST_F(PublishRunTest, AWrongPasswordFailsWithoutShowingIt) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    FTP_Params params = Connection("pub");
    params.Password = SecretText("wrong-Pa55");
    const PublishResult result = Publish(params, UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_THAT(result.Error.ToStdString(), HasSubstr(MesName("FtpLoginDenied").ToStdString()));
    // The message may say that the login was denied, but must not repeat the password that was
    // tried.
    EXPECT_THAT(result.Error.ToStdString(), Not(HasSubstr("wrong-Pa55")));
    for (const std::string& line : log)
        EXPECT_THAT(line, Not(HasSubstr("wrong-Pa55")));
    // The failure line is written once, not again by each level that passes the error on.
    EXPECT_EQ(LogCount("*** " + MesName("Failure").ToStdString()), 1);
    EXPECT_EQ(Steps().back(), MesName("Failure").ToStdString());
    EXPECT_EQ(server.CountOf("STOR"), 0);
}

TEST_F(PublishRunTest, AFailedMakeSendsNothing) {
    Project({"a.html*a.html**0"});
    // The output is present and could be sent, so only the make step's answer stops the run.
    Output("a.html", "a");
    const PublishResult result =
        Publish(Connection("pub"), UploadChoice::All,
                [](PublishRequest& request) { request.Make = [] { return false; }; });
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_EQ(result.Error, MesName("PublishNotMade"));
    EXPECT_EQ(server.CountOf("CONNECT"), 0);
}

// Unix listings leave out the year for recent files, so it has to be worked out from the clock. If
// the year changes between the start and the end of a listing, that result can't be relied on.
TEST_F(PublishRunTest, AYearThatEndsDuringTheListingListsAgain) {
    Project({"a.html*a.html**0"});
    Output("a.html", "a");
    Remote("pub/old.html", "old");
    // 2030-12-31 23:59:59 UTC, then 2031-01-01.
    const int64_t newYear = 1924992000;
    int calls = 0;
    const PublishResult result =
        Publish(Connection("pub"), UploadChoice::All, [&](PublishRequest& request) {
            // The first call gives 1924991999, the last second of the old year, and later calls
            // give 1924992000. The run sees two different years around its first listing.
            request.Now = [&] {
                return platform::FileTime{++calls == 1 ? newYear - 1 : newYear, 0};
            };
        });
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(LogCount("*** " + MesName("Happy New Year!").ToStdString()), 1);
    // The clock stands still during the repeated listing, so two listings are enough and the
    // greeting is logged once.
    EXPECT_EQ(server.CountOf("LIST"), 2);
}

class PublishDroppingTest : public PublishTest {
protected:
    PublishDroppingTest() : PublishTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        // The server cuts the connection after 65536 bytes, far less than the 4194304 bytes of
        // big.txt, so the break falls inside that transfer.
        options.dropAfterBytes = 64 * 1024;
        return options;
    }
};

TEST_F(PublishDroppingTest, AConnectionDroppedDuringATransferFailsAndLeavesNoTemporaryFile) {
    Project({"big.txt*big.txt**0", "z.html*z.html**0"});
    Output("big.txt", std::string(4 * 1024 * 1024, 'b'));
    Output("z.html", "z");
    FTP_Params params = Connection("pub");
    params.RecodeCharset = "koi8-r";
    const PublishResult result = Publish(params, UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_FALSE(result.Error.IsEmpty());
    EXPECT_EQ(result.Uploaded, 0);
    EXPECT_THAT(temp.List(), Not(Contains(StartsWith("mupl"))));
    // After the break the run gives up and does not go on to the next file.
    EXPECT_FALSE(server.Root().Exists("pub/z.html"));
    EXPECT_EQ(LogCount("*** " + MesName("Failure").ToStdString()), 1);
}

// Sets up a server that refuses one given command. The test framework builds fixtures without
// arguments, so a derived class has to name the command.
class PublishRefusingTest : public PublishTest {
protected:
    explicit PublishRefusingTest(const char* command) : PublishTest(Options(command)) {}
    static FtpTestServer::Options Options(const char* command) {
        FtpTestServer::Options options;
        options.refuse.push_back(command);
        return options;
    }
};

class PublishWithoutMkdTest : public PublishRefusingTest {
protected:
    PublishWithoutMkdTest() : PublishRefusingTest("MKD") {}
};

TEST_F(PublishWithoutMkdTest, ARemoteFolderThatCannotBeMadeFailsBeforeAnyUpload) {
    Project({"index.html*index.html**0"});
    Output("index.html", "x");
    const PublishResult result = Publish(Connection("new/site"), UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    EXPECT_FALSE(result.Error.IsEmpty());
    // The user is asked and agrees, and only then does the server refuse.
    EXPECT_EQ(ui.Questions.size(), 1u);
    // The first missing level is refused, so the run doesn't try the second one.
    EXPECT_EQ(server.CountOf("MKD"), 1);
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_FALSE(server.Root().Exists("new"));
    EXPECT_EQ(Steps().back(), MesName("Failure").ToStdString());
}

TEST_F(PublishWithoutMkdTest, AnOutputFolderThatCannotBeMadeFailsTheRun) {
    Project({"index.html*index.html**0", "img\\a.gif*img\\a.gif**0"});
    Output("index.html", "x");
    Output("img/a.gif", "gif");
    Remote("pub/old.txt", "old");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Failure);
    // Folders for the project's own output are created without a question, which is kept for the
    // remote folder itself.
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(server.CountOf("MKD"), 1);
    // index.html needs no new folder, yet it isn't sent either: the folders have to be in place
    // before the first upload.
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_FALSE(server.Root().Exists("pub/img"));
    EXPECT_EQ(server.Root().Read("pub/old.txt"), "old");
}

class PublishWithoutCwdTest : public PublishRefusingTest {
protected:
    PublishWithoutCwdTest() : PublishRefusingTest("CWD") {}
};

// The server has pub but refuses every change of folder. The run ends as cancelled, without
// offering to create pub or trying to.
TEST_F(PublishWithoutCwdTest, AFolderWhoseParentCannotBeEnteredEndsTheRunAsCanceled) {
    Project({"index.html*index.html**0"});
    Output("index.html", "x");
    Remote("pub/old.txt", "old");
    const PublishResult result = Publish(Connection("pub"), UploadChoice::All);
    EXPECT_EQ(result.Status, PublishStatus::Canceled);
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(server.CountOf("MKD"), 0);
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_EQ(Steps().back(), MesName("Canceled").ToStdString());
}

// The server lists names in the remote folder that are not plain names of
// it; the real folder sub holds no page.html.
class ScriptedListingTest : public PublishTest {
protected:
    ScriptedListingTest() : PublishTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        // The second line is built to mislead: joined to the folder, sub/page.html would look like
        // a copy of 4 bytes from 2099, as long as the local "page" and newer. The next two names
        // hold an escape character and a backslash.
        options.listings = {{"/pub", "drwxr-xr-x 2 web web 4096 Jan 01 2020 sub\r\n"
                                     "-rw-r--r-- 1 web web 4 Dec 31 2099 sub/page.html\r\n"
                                     "-rw-r--r-- 1 web web 3 Jan 01 2020 ctl\x1b[2J.html\r\n"
                                     "-rw-r--r-- 1 web web 3 Jan 01 2020 back\\slash.html\r\n"
                                     "-rw-r--r-- 1 web web 3 Jan 01 2020 old.html\r\n"}};
        return options;
    }
};

TEST_F(ScriptedListingTest, NamesThatAreNotPlainTakeNoPartInTheComparisonOrTheClearing) {
    Project({"page.html*sub\\page.html**0", "old.html*old.html**0"});
    Output("sub/page.html", "page");
    Output("old.html", "new");
    Remote("pub/old.html", "old");
    Remote("pub/sub/other.txt", "other");
    FTP_Params params = Connection("pub");
    // Clearing is switched on so that a name wrongly accepted from the listing would also show up
    // as a DELE.
    params.ClearDirectory = true;
    const PublishResult result = Publish(params, UploadChoice::Changed);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    // The file arrives, so the misleading line was not taken as a newer copy of it.
    EXPECT_EQ(server.Root().Read("pub/sub/page.html"), "page");
    EXPECT_EQ(server.Root().Read("pub/old.html"), "new");
    EXPECT_EQ(result.Uploaded, 2);
    const std::string skipped = "*** " + MesName("FtpUnsafeListedName").ToStdString() + ": ";
    EXPECT_THAT(log, Contains(skipped + "sub/page.html"));
    // The escape byte is logged as the four characters \x1B, so a name from the server cannot
    // steer the terminal that shows the log.
    EXPECT_THAT(log, Contains(skipped + "ctl\\x1B[2J.html"));
    EXPECT_THAT(log, Contains(skipped + "back\\slash.html"));
    for (const std::string& line : log)
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    // Of the listed files only old.html has a plain name. Its date in 2020 makes it outdated, so
    // it is deleted and sent again.
    EXPECT_EQ(server.CountOf("DELE"), 1);
    EXPECT_THAT(server.Commands(), Contains("DELE old.html"));
}

class TlsPublishTest : public PublishTest {
protected:
    TlsPublishTest() : PublishTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        options.tls = true;
        return options;
    }
};

TEST_F(TlsPublishTest, TheRunWorksOverProtectedConnections) {
    Project({"index.html*index.html**0", "img\\a.gif*img\\a.gif**0"});
    Output("index.html", "tls");
    // A file with all byte values checks that the protected data connection changes nothing
    // either.
    Output("img/a.gif", AllBytes());
    CurlFtpClient client;
    // The test server's certificate is not one the system knows, so the client is told to trust it
    // before the run connects.
    client.SetTrustedCertificates(platform::FromNativePath(server.CertificateFile()));
    PublishRequest request;
    request.Choice = UploadChoice::Changed;
    PublishRun run(*project, Connection("pub"), client, store, PublishEvents());
    const PublishResult result = run.Run(request);
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    // The files alone would also arrive over an open connection, so the use of TLS is checked
    // separately.
    EXPECT_TRUE(client.UsesTls());
    EXPECT_EQ(server.Root().Read("pub/index.html"), "tls");
    EXPECT_EQ(server.Root().Read("pub/img/a.gif"), AllBytes());
}

} // namespace

namespace {

class PublishDryRunTest : public PublishTest {};

TEST_F(PublishDryRunTest, ADryRunListsWhatWouldChangeAndChangesNothing) {
    Project({"index.html*index.html**0", "docs/a.html*docs/a.html**0"});
    Output("index.html", "new");
    Output("docs/a.html", "a");
    Remote("pub/old.html", "old");
    FTP_Params params = Connection("pub");
    // Clearing is switched on so that the dry run also has a deletion to announce.
    params.ClearDirectory = true;
    // The picture of the server's folder is taken before the run, to be compared with the one
    // after it.
    const auto before = Tree(server.Root());
    const PublishResult result =
        Publish(params, UploadChoice::All, [](PublishRequest& request) { request.DryRun = true; });
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    EXPECT_EQ(Tree(server.Root()), before);
    // In a dry run the counts tell what would have been done: two files sent and one deleted.
    EXPECT_EQ(result.Uploaded, 2);
    EXPECT_EQ(result.Deleted, 1);
    EXPECT_EQ(LogCount("would send index.html"), 1);
    EXPECT_EQ(LogCount("would send docs/a.html"), 1);
    EXPECT_EQ(LogCount("would delete old.html"), 1);
    // The docs folder is missing on the server, so it is announced along with the file that needs
    // it.
    EXPECT_EQ(LogCount("would create the remote folder docs"), 1);
    for (const char* command : {"STOR", "DELE", "MKD", "RMD"})
        EXPECT_EQ(server.CountOf(command), 0) << command;
    // The dry run still reads the server's real state, since without a listing it couldn't tell
    // what would change.
    EXPECT_GE(server.CountOf("LIST"), 1);
}

TEST_F(PublishDryRunTest, AMissingRemoteFolderIsNotCreatedNorAskedFor) {
    Project({"index.html*index.html**0"});
    Output("index.html", "new");
    const PublishResult result = Publish(Connection("new/site"), UploadChoice::Changed,
                                         [](PublishRequest& request) { request.DryRun = true; });
    ASSERT_EQ(result.Status, PublishStatus::Success) << result.Error.ToStdString();
    // Nothing is going to be created, so there is nothing to ask the user.
    EXPECT_TRUE(ui.Questions.empty());
    // The path is given in full from the root, and the file is still announced although its folder
    // can't be listed.
    EXPECT_EQ(LogCount("would create the remote folder /new/site"), 1);
    EXPECT_EQ(LogCount("would send index.html"), 1);
    EXPECT_EQ(server.CountOf("MKD"), 0);
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_EQ(Tree(server.Root()), std::vector<std::string>{});
}

} // namespace

namespace {

// The SHA-256 fingerprint of the first certificate of a PEM file, as
// upper-case hex pairs joined by ":".
std::string FingerprintOf(const std::string& pemFile) {
    // The smart pointers free the OpenSSL objects on each way out, including the early returns
    // with an empty string.
    std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(pemFile.c_str(), "r"), &BIO_free);
    if (!file)
        return std::string();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr), &X509_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Reading gives null if the file holds no certificate, so that is tested before the digest is
    // taken.
    if (!certificate || !X509_digest(certificate.get(), EVP_sha256(), digest, &length))
        return std::string();
    std::string text;
    // Room for a colon, two digits and the closing zero.
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
        // The first pair has no colon in front. The 32 bytes of SHA-256 thus give 64 digits and 31
        // colons, 95 characters.
        std::snprintf(pair, sizeof pair, i ? ":%02X" : "%02X", digest[i]);
        text += pair;
    }
    return text;
}

class FingerprintPublishTest : public PublishTest {
protected:
    FingerprintPublishTest() : PublishTest(Options()) {}
    static FtpTestServer::Options Options() {
        FtpTestServer::Options options;
        options.tls = true;
        return options;
    }
    // Trust can reach the run in two ways: within params, as part of the connection, or as
    // trustForRun, for this run alone. A new client for each call keeps trust from one run out of
    // the next.
    PublishResult Run(const FTP_Params& params, const LString& trustForRun = LString()) {
        CurlFtpClient client;
        PublishRequest request;
        request.Choice = UploadChoice::All;
        request.TrustFingerprint = trustForRun;
        PublishRun run(*project, params, client, store, PublishEvents());
        return run.Run(request);
    }
};

TEST_F(FingerprintPublishTest, ASelfSignedCertificateIsRefusedWithItsFingerprintUntilTrusted) {
    Project({"index.html*index.html**0"});
    Output("index.html", "pinned");
    // Makes the remote folder exist, so the runs have no need to create it.
    Remote("pub/.keep", "");
    const std::string fingerprint = FingerprintOf(server.CertificateFile());
    // Catches a certificate that could not be read, which would give an empty text and make the
    // later searches meaningless.
    ASSERT_EQ(fingerprint.size(), 95u);

    const PublishResult refused = Run(Connection("pub"));
    EXPECT_EQ(refused.Status, PublishStatus::Failure);
    // The fingerprint comes back in a field of its own as well as in the message, so a caller need
    // not pick it out of the text.
    EXPECT_EQ(refused.RefusedFingerprint.ToStdString(), fingerprint);
    EXPECT_NE(refused.Error.ToStdString().find(fingerprint), std::string::npos)
        << refused.Error.ToStdString();
    EXPECT_EQ(server.CountOf("PASS"), 0); // nothing went to an unknown server

    FTP_Params trusted = Connection("pub");
    // The same server is now accepted, on the strength of the fingerprint stored in the
    // connection.
    trusted.TrustedFingerprint = LString(fingerprint);
    const PublishResult kept = Run(trusted);
    ASSERT_EQ(kept.Status, PublishStatus::Success) << kept.Error.ToStdString();
    EXPECT_EQ(server.Root().Read("pub/index.html"), "pinned");

    // For one run, in any case and without colons.
    std::string typed;
    for (const char c : fingerprint)
        if (c != ':')
            typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The typed form has 64 lower-case digits and no colons. It is brought to the normal form
    // before it goes into the request.
    const PublishResult once = Run(Connection("pub"), NormalFingerprint(LString(typed)));
    EXPECT_EQ(once.Status, PublishStatus::Success) << once.Error.ToStdString();

    // Another certificate than the trusted one fails again, naming its own.
    FTP_Params changed = Connection("pub");
    changed.TrustedFingerprint = LString(std::string(fingerprint).replace(0, 2, "00"));
    // The two accepted runs have already sent a password, so the count is noted here and must not
    // rise during the refused run.
    const int passes = server.CountOf("PASS");
    const PublishResult other = Run(changed);
    EXPECT_EQ(other.Status, PublishStatus::Failure);
    EXPECT_NE(other.Error.ToStdString().find("not the one trusted"), std::string::npos)
        << other.Error.ToStdString();
    // The fingerprint reported is the one the server showed, not the one the connection trusts.
    EXPECT_EQ(other.RefusedFingerprint.ToStdString(), fingerprint);
    EXPECT_EQ(server.CountOf("PASS"), passes);
}

TEST(FingerprintText, TypedFingerprintsAreNormalised) {
    const std::string hex(64, 'a');
    // 64 digits make 32 pairs, and with 31 colons between them the length is 95.
    EXPECT_EQ(NormalFingerprint(LString(hex)).Length(), 95);
    EXPECT_EQ(NormalFingerprint(LString(hex)).ToStdString().substr(0, 6), "AA:AA:");
    EXPECT_TRUE(SameFingerprint(LString(hex), NormalFingerprint(LString(hex))));
    // Empty, too short or not hexadecimal: each gives an empty result, so a caller can tell bad
    // input by that.
    for (const char* bad : {"", "AA", "zz", "AA:BB"})
        EXPECT_TRUE(NormalFingerprint(LString(bad)).IsEmpty()) << bad;
    // One digit too many is refused as well, and not cut down to 64.
    EXPECT_TRUE(NormalFingerprint(LString(hex + "a")).IsEmpty());
    // Two empty fingerprints do not count as the same, so a connection that trusts nothing cannot
    // match a missing fingerprint.
    EXPECT_FALSE(SameFingerprint(LString(), LString()));
}

} // namespace
