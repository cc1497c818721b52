/*
 * Runs the compile process inside the test program on small projects in a scratch folder. A test
 * writes sources into site, hands Open the project lines, calls Build, Make, MakeEntries or
 * CompileFile, and then compares the output bytes with what progress and ui recorded. What counts
 * as out of date depends on file times, so the tests shift those with Age instead of waiting. The
 * recorded lists grow from run to run, so a test that checks a second run clears them first or
 * looks at the last element.
 */
#include "tests/compile/CompileFixture.h"

#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "platform/FileOps.h"
#include "project/CurrentSource.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A page with a script block, a page that uses a user tag of the start
// module, an HTML page, a style sheet, a picture in a sub-folder, a module
// that writes a file and one that does not.
class SiteTest : public CompileTest {
protected:
    // The fields of a project line are split by stars: source, output, start module without its
    // extension, a compile-always flag, and a fifth field that disables the entry. The line for
    // b.zmt thus names tag.rm as its start module.
    void WriteSite() {
        site.Write("a.zmt", "<p><SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 6*7\r\n</SCRIPT></p>\r\n");
        // The leading Q ends the module at once when it is run as a start module; what the page
        // needs from it is the tag defined below that line.
        site.Write("tag.rm", " Q\r\n&Hello(who): W \"Hello, \",who\r\n&\r\n");
        site.Write("b.zmt", "<Hello who=\"you\">!\r\n");
        site.Write("c.html", "<p>plain</p>\r\n");
        site.Write("d.css", "p { }\r\n");
        // The length is given because the bytes hold a zero. Without it the string would end after
        // the six bytes of GIF89a, and the copy test would miss the last two.
        site.Write("img/e.gif", std::string("GIF89a\0\x01", 8));
        site.Write("map.rm", "%COMPILE: W \"map\",!,\"done\" Q\r\n");
        // The order of these lines matters: the tests compare the list of treated files in this
        // order and also reach into it by index.
        Open({"a.zmt*a.html**0", "b.zmt*b.html*tag*0", "c.html*c.html**0", "d.css*d.css**0",
              "img\\e.gif*pics\\e.gif**0", "map.rm*map.html**0", "tag.rm*tag.html**0"});
    }
};

TEST_F(SiteTest, BuildTreatsEveryFileAndMakeThenOnlyCopiesBytesAgain) {
    WriteSite();
    ASSERT_TRUE(Build()) << progress.finalText;
    // The script block is replaced by what it writes, 6*7 giving 42. The line end that closes the
    // source does not reach the output.
    EXPECT_EQ(Out("a.html"), "<p>42</p>");
    EXPECT_EQ(Out("b.html"), "Hello, you!");
    EXPECT_EQ(Out("c.html"), "<p>plain</p>");
    EXPECT_EQ(Out("d.css"), "p { }");
    EXPECT_EQ(Out("pics/e.gif"), std::string("GIF89a\0\x01", 8));
    EXPECT_EQ(Out("map.html"), "map\r\ndone");
    // tag.rm names tag.html as its output but has no %COMPILE label, so the run reports it without
    // writing a file.
    EXPECT_FALSE(site.Exists("out/tag.html"));
    EXPECT_EQ(TimeOf("out/pics/e.gif"), TimeOf("img/e.gif")); // the copy keeps the time
    EXPECT_THAT(progress.treated,
                ElementsAre("compiled a.zmt -> a.html", "compiled b.zmt -> b.html",
                            "copied c.html -> c.html", "copied d.css -> d.css",
                            "copied img\\e.gif -> pics\\e.gif", "compiled map.rm -> map.html",
                            "no output tag.rm"));
    EXPECT_THAT(progress.events, ElementsAre("started", "succeeded", "wait", "hide"));
    EXPECT_EQ(progress.finalText, Mes(68).ToStdString());
    // Labels come one per entry in project order. A compiled source is announced with message 67
    // and a copied one with message 66; index 2 is the third entry, c.html.
    EXPECT_EQ(progress.labels.front(), Mes(67).ToStdString() + " : a.zmt");
    EXPECT_EQ(progress.labels[2], Mes(66).ToStdString() + " : c.html");

    // The outputs are newer than their sources; the picture's copy is not.
    for (const char* output : {"a.html", "b.html", "c.html", "d.css", "map.html"})
        Age(std::string("out/") + output, -1);
    // The outputs went back one second and their sources go back a hundred. The outputs are then
    // newer without lying in the future, which would itself cause a rebuild. The picture is left
    // out: its copy has the same time as its source and so is copied again.
    for (const char* source : {"a.zmt", "b.zmt", "c.html", "d.css", "map.rm"})
        Age(source, -100);
    // The list still holds the seven lines of the build, and ElementsAre below compares the whole
    // list.
    progress.treated.clear();
    ASSERT_TRUE(Make()) << progress.finalText;
    EXPECT_THAT(progress.treated,
                ElementsAre("up to date a.zmt -> a.html", "up to date b.zmt -> b.html",
                            "up to date c.html -> c.html", "up to date d.css -> d.css",
                            "copied img\\e.gif -> pics\\e.gif", "up to date map.rm -> map.html",
                            "no output tag.rm"));
    EXPECT_EQ(process.Counts().upToDate, 5);
    // The current source is set back when the run ends, so nothing that runs later takes itself to
    // be inside a page.
    EXPECT_TRUE(CurrentSource().IsEmpty());
}

TEST_F(SiteTest, AChangedSourceIsCompiledAgainAndAnUnchangedOutputKeepsItsTime) {
    WriteSite();
    ASSERT_TRUE(Build());
    // Both outputs go back fifty seconds, so a.zmt at ten seconds and the freshly written b.zmt
    // are newer and get compiled. For a.zmt the result equals the bytes already there, so the file
    // is not written and is reported as unchanged.
    Age("out/a.html", -50);
    Age("out/b.html", -50);
    Age("a.zmt", -10); // newer than its output, same text
    site.Write("b.zmt", "<Hello who=\"them\">!\r\n");
    // Read after the output was aged and before the make, so a rewrite with equal bytes would show
    // as a different time.
    const platform::FileTime kept = TimeOf("out/a.html");
    progress.treated.clear();
    ASSERT_TRUE(Make());
    EXPECT_EQ(progress.treated[0], "unchanged a.zmt -> a.html");
    EXPECT_EQ(TimeOf("out/a.html"), kept);
    EXPECT_EQ(progress.treated[1], "compiled b.zmt -> b.html");
    EXPECT_EQ(Out("b.html"), "Hello, them!");
}

TEST_F(SiteTest, AnOutputDatedInTheFutureIsRebuilt) {
    WriteSite();
    ASSERT_TRUE(Build());
    // The wrong text proves a real rewrite. With the right text the run would report the output as
    // unchanged, whatever it did about the date.
    site.Write("out/a.html", "stale");
    Age("out/a.html", 3600);
    progress.treated.clear();
    ASSERT_TRUE(Make());
    EXPECT_EQ(progress.treated[0], "compiled a.zmt -> a.html");
    EXPECT_EQ(Out("a.html"), "<p>42</p>");
}

TEST_F(SiteTest, EveryFileCountsAsChangedInAProjectCreatedInThisRun) {
    WriteSite();
    ASSERT_TRUE(Build());
    // An entry marked compile-always behaves the same.
    Open({"a.zmt*a.html**1"});
    // The output is 99 seconds newer than its source, so by time alone it would be up to date. The
    // flag 1 forces the compile, and since the text is the same the result is unchanged, not
    // compiled.
    Age("out/a.html", -1);
    Age("a.zmt", -100);
    ASSERT_TRUE(Make());
    EXPECT_EQ(progress.treated.back(), "unchanged a.zmt -> a.html");
}

// Covers a compiled page and a copied text file, as both have their line ends rewritten. With
// style 1 the page becomes one, two, three joined by single LFs, and the last line end is dropped.
TEST_F(CompileTest, LineEndsFollowTheProjectsSaveStyle) {
    site.Write("p.zmt", "one\r\ntwo\nthree\r\n");
    // A lone CR counts as a line end too, so x and y are two lines here.
    site.Write("t.txt", "x\ry\r\n");
    // Style 7 is outside the known values 0 to 2 and is treated like 0, giving CRLF.
    const struct {
        int style;
        const char* lineEnd;
    } cases[] = {{0, "\r\n"}, {1, "\n"}, {2, "\r"}, {7, "\r\n"}};
    for (const auto& [style, lineEnd] : cases) {
        Open({"p.zmt*p.html**0", "t.txt*t.txt**0", "*SaveStyle=" + std::to_string(style)});
        ASSERT_TRUE(Build()) << progress.finalText;
        EXPECT_EQ(Out("p.html"), std::string("one") + lineEnd + "two" + lineEnd + "three") << style;
        EXPECT_EQ(Out("t.txt"), std::string("x") + lineEnd + "y") << style;
    }
}

TEST_F(CompileTest, HTMLOutputIsRecodedToTheCharacterSetItDeclares) {
    const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    // "Привет" in windows-1251 and in KOI8-R.
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2", koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    // The source bytes are windows-1251 although the page declares koi8-r. Sources are kept in the
    // program's set, and the declaration decides the set of the output.
    site.Write("koi.zmt", meta + "koi8-r\">\r\n<p>" + cp1251 + "</p>\r\n");
    site.Write("own.zmt", meta + "windows-1251\">\r\n<p>" + cp1251 + "</p>\r\n");
    site.Write("none.zmt", "<p>" + cp1251 + "</p>\r\n");
    site.Write("koi.txt", meta + "koi8-r\">" + cp1251 + "\r\n");
    site.Write("stored.html", meta + "koi8-r\">\r\n<p>" + koi8 + "</p>\r\n");
    // A table for the program's own set must not be used.
    program.folder.Write("windows-1251.chs", std::string(256, 'x'));
    // The table written just above maps each byte to x, so if it were used for own.html the output
    // would show it at once.
    Open({"koi.zmt*koi.html**0", "own.zmt*own.html**0", "none.zmt*none.html**0",
          "koi.txt*koi.txt**0", "stored.html*stored.html**0", "koi.zmt*koi-as.txt**0"});
    ASSERT_TRUE(Build()) << progress.finalText;
    EXPECT_EQ(Out("koi.html"), meta + "koi8-r\">\r\n<p>" + koi8 + "</p>");
    // The declared set is the program's own, so the bytes pass through as they are.
    EXPECT_EQ(Out("own.html"), meta + "windows-1251\">\r\n<p>" + cp1251 + "</p>");
    EXPECT_EQ(Out("none.html"), "<p>" + cp1251 + "</p>");
    EXPECT_EQ(Out("koi.txt"), meta + "koi8-r\">" + cp1251); // not an HTML output
    // An HTML file kept in the set it declares is read into the program's
    // set first, so its copy has the same bytes.
    const std::string stored = site.Read("stored.html");
    // Two bytes are cut from the expected text because the closing CRLF of the source is not part
    // of the output.
    EXPECT_EQ(Out("stored.html"), stored.substr(0, stored.size() - 2));
    // Without a table for the declared set nothing is recoded, and a name
    // that is not a plain name never names a file.
    program.folder.Write("LIB/koi8-r.chs", std::string(256, 'x'));
    // The first name has no table. The other three contain a separator, and the table put at
    // LIB/koi8-r.chs would turn the text into a row of x if the second name were used as a path.
    for (const std::string declared : {"x-unknown", "LIB\\koi8-r", "../koi8-r", "koi8-r/"}) {
        site.Write("koi.zmt", meta + declared + "\">\r\n<p>" + cp1251 + "</p>\r\n");
        ASSERT_TRUE(Build()) << declared << ": " << progress.finalText;
        EXPECT_EQ(Out("koi.html"), meta + declared + "\">\r\n<p>" + cp1251 + "</p>") << declared;
    }
}

// The table is 255 bytes long, one short of an entry for each byte value. The run fails with the
// table's file name in the message rather than recoding with part of a table.
TEST_F(CompileTest, ABrokenTableFileStopsTheRunNamingIt) {
    program.folder.Write("koi8-r.chs", std::string(255, 'a'));
    site.Write("koi.html", "<meta http-equiv=\"Content-Type\" content=\"charset=koi8-r\">\r\n");
    Open({"koi.html*koi.html**0"});
    EXPECT_FALSE(Build());
    EXPECT_THAT(progress.finalText, HasSubstr("koi8-r.chs"));
    EXPECT_FALSE(site.Exists("out/koi.html"));
}

TEST_F(CompileTest, OpenDocumentsAreCompiledWithTheirUnsavedTextAndTheirTime) {
    site.Write("a.zmt", "on disk\r\n");
    site.Write("b.html", "<meta http-equiv=\"Content-Type\" content=\"charset=koi8-r\">\xF0\r\n");
    Open({"a.zmt*a.html**0", "b.html*b.html**0"});
    ASSERT_TRUE(Build());
    EXPECT_EQ(Out("a.html"), "on disk");
    // By the times on disk the output is newer than a.zmt, so what makes the page out of date
    // below is the change time of the open document.
    Age("out/a.html", -10);
    Age("a.zmt", -100);
    // Opened after the output was written: counts as changed then.
    UiHost::OpenDocument document;
    document.text = "in the editor\n<SCRIPT LANGUAGE=\"ZIMRA\">\n W 1+1\n</SCRIPT>";
    document.changed = platform::Now();
    ui.documents[site.ProgramPath("a.zmt").ToStdString()] = document;
    // The editor holds HTML in the program's set: "П" is recoded on output.
    document.text = "<meta http-equiv=\"Content-Type\" content=\"charset=koi8-r\">\xCF";
    // The file on disk holds 0xF0, already in KOI8-R, while the editor's text holds 0xCF for the
    // same letter. The editor's text must therefore be recoded on output but not read as KOI8-R
    // first.
    ui.documents[site.ProgramPath("b.html").ToStdString()] = document;
    ASSERT_TRUE(Make()) << progress.finalText;
    // The editor's text has bare LFs. The output gets the project's CRLF, and the 2 comes from the
    // script's 1+1.
    EXPECT_EQ(Out("a.html"), "in the editor\r\n2");
    EXPECT_EQ(Out("b.html"), "<meta http-equiv=\"Content-Type\" content=\"charset=koi8-r\">\xF0");
    // An open document that has not changed since the output was written.
    ui.documents[site.ProgramPath("a.zmt").ToStdString()].changed.seconds -= 1000;
    // The document's change time was moved back a thousand seconds and the file's is about a
    // hundred seconds old, so an output aged by one second is newer than both.
    Age("out/a.html", -1);
    progress.treated.clear();
    ASSERT_TRUE(Make());
    EXPECT_EQ(progress.treated[0], "up to date a.zmt -> a.html");
}

TEST_F(CompileTest, LibraryAndStartModulesRunBeforeEachPageAndRootVariablesStay) {
    program.folder.Write("LIB/%lib.rm", " S %order=$G(%order)\r\n");
    // The library sets %order afresh and the start module appends to it, so LS on a page proves
    // that the library ran first. %runs is counted up and never reset here.
    program.folder.Write("LIB/%lib.rm", " S %runs=%runs+1,%order=\"L\" Q\r\n");
    site.Write("start.rm", " S %order=%order_\"S\" Q\r\n");
    site.Write("a.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W %order,\" \",%runs,\" \",$ZFILE\r\n"
                        "</SCRIPT>\r\n");
    site.Write("sub/b.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W %order,\" \",%runs,\" \",$ZFILE\r\n"
                            "</SCRIPT>\r\n");
    Open({"a.zmt*a.html*start*0", "sub\\b.zmt*b.html**0", "*Library=%lib"});
    // Set once before the run. The pages then show 1 and 2, which holds only if root variables
    // outlive a page and the library runs again for each one.
    Engine::RunLine("S %runs=0");
    ASSERT_TRUE(Build()) << progress.finalText;
    EXPECT_EQ(Out("a.html"), "LS 1 a.zmt");
    EXPECT_EQ(Out("b.html"), "L 2 sub\\b.zmt");
    // Each compiled page leaves one false and one true, so two pages give two pairs.
    EXPECT_THAT(ui.consoleModes, ElementsAre(false, true, false, true));
}

TEST_F(CompileTest, AnEngineErrorStopsTheRunAtItsPlace) {
    site.Write("a.zmt", "fine\r\n");
    site.Write("bad.zmt", "line 1\r\n<SCRIPT LANGUAGE=\"ZIMRA\">\r\n S x=1 W y\r\n</SCRIPT>\r\n");
    site.Write("c.zmt", "never\r\n");
    Open({"a.zmt*a.html**0", "bad.zmt*bad.html**0", "c.zmt*c.html**0"});
    EXPECT_FALSE(Build());
    EXPECT_EQ(Out("a.html"), "fine");
    EXPECT_FALSE(site.Exists("out/bad.html"));
    EXPECT_FALSE(site.Exists("out/c.html"));
    ASSERT_EQ(ui.positions.size(), 1u);
    EXPECT_EQ(ui.positions[0].file, "bad.zmt");
    // Positions given to the user interface count from 0: the statement is on the third line and
    // the undefined y is its tenth character, giving 2 and 9. The message text below counts from 1
    // and shows 3 and 10.
    EXPECT_EQ(ui.positions[0].line, 2);
    EXPECT_EQ(ui.positions[0].column, 9);
    EXPECT_EQ(progress.finalText,
              Mes(100004).ToStdString() + "\r" + FormatMes(71, "bad.zmt", "3", "10").ToStdString());
    EXPECT_THAT(progress.events, ElementsAre("started", "failed", "wait", "hide"));
    EXPECT_TRUE(CurrentSource().IsEmpty());
    // The page that failed still has its closing true, and c.zmt has no pair because it was never
    // begun.
    EXPECT_THAT(ui.consoleModes, ElementsAre(false, true, false, true));
}

TEST_F(CompileTest, AnErrorInAModuleNamesTheModule) {
    site.Write("tags.rm", " Q\r\n&T: W 1/0\r\n&\r\n");
    site.Write("a.zmt", "<T>\r\n");
    Open({"a.zmt*a.html*tags*0"});
    EXPECT_FALSE(Build());
    ASSERT_EQ(ui.positions.size(), 1u);
    // The project line says tags. The extension is added in upper case, and the error carries that
    // name instead of the page's.
    EXPECT_EQ(ui.positions[0].file, "tags.RM");
    EXPECT_EQ(ui.positions[0].line, 1);
    // A missing module is an operating-system error without a place.
    Open({"a.zmt*a.html*nosuch*0"});
    EXPECT_FALSE(Build());
    EXPECT_THAT(progress.finalText, HasSubstr("nosuch.RM"));
}

TEST_F(CompileTest, CancelAsksQuestion9AndStopsOnlyOnYes) {
    site.Write("a.zmt", "a\r\n");
    site.Write("b.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n F i=1:1:50 W i\r\n</SCRIPT>\r\n");
    site.Write("c.zmt", "c\r\n");
    // The flag 1 on b.zmt and c.zmt makes the later Make treat them whatever their times are, so
    // an output that stays old can only come from the cancel.
    Open({"a.zmt*a.html**0", "b.zmt*b.html**1", "c.zmt*c.html**1"});
    // The press comes at the third poll of progress. The answer is no, so the question is asked
    // once and the run goes on to the end.
    progress.pressAt = 3;
    ui.answer = false;
    ASSERT_TRUE(Build());
    EXPECT_THAT(ui.questions, ElementsAre(Mes(9).ToStdString() + " [no]"));
    EXPECT_FALSE(process.Cancelled());
    EXPECT_TRUE(site.Exists("out/c.html"));

    // Yes between two files, then inside the loop of a page.
    for (const int press : {2, 12}) {
        site.Write("out/b.html", "old");
        site.Write("out/c.html", "old");
        // The poll count goes on from the previous run, so it must return to 0 for pressAt to mean
        // the same place in each round.
        progress.polls = 0;
        progress.pressAt = press;
        ui.answer = true;
        EXPECT_FALSE(Make()) << press;
        EXPECT_TRUE(process.Cancelled());
        EXPECT_EQ(Out("b.html"), "old");
        EXPECT_EQ(Out("c.html"), "old");
        EXPECT_FALSE(progress.finalText.empty());
    }
    // Looks at the last round, where the press at poll 12 came inside the page's loop and the
    // engine's own message for a break is part of the text.
    EXPECT_THAT(progress.finalText, HasSubstr(Mes(100012).ToStdString()));
}

TEST_F(CompileTest, OutputNamesThatLeaveTheDestinationAreRefusedNamingTheEntry) {
    site.Write("a.zmt", "a\r\n");
    site.Write("evil.zmt", "evil\r\n");
    site.Write("victim.html", "precious");
    for (const std::string output : {"..\\victim.html", "\\tmp\\victim.html", "C:\\victim.html",
                                     "sub\\..\\..\\victim.html", "a:b.html", "a\x01b.html"}) {
        // The names try a parent folder, a rooted path, a drive, a path that goes down one level
        // and up two, a colon, and a control character. The entry for a.zmt stands first and is
        // flagged compile-always, so its output shows whether the run reached it before the
        // refusal.
        Open({"a.zmt*a.html**1", "evil.zmt*" + output + "**0"});
        site.Write("out/a.html", "old");
        EXPECT_FALSE(Make()) << output;
        EXPECT_THAT(progress.finalText, HasSubstr("evil.zmt")) << output;
        EXPECT_THAT(progress.finalText, HasSubstr(output)) << output;
        EXPECT_EQ(Out("a.html"), "a") << output; // the entries before it are treated
        EXPECT_EQ(site.Read("victim.html"), "precious");
        // Build refuses before it deletes anything.
        site.Write("out/a.html", "old");
        // Build checks the output names before it deletes old outputs. With the check made later,
        // one bad line would cost the user the outputs of the good ones.
        EXPECT_FALSE(Build()) << output;
        EXPECT_EQ(Out("a.html"), "old") << output;
    }
}

TEST_F(CompileTest, TheDestinationMustNotBeTheProjectFolder) {
    site.Write("a.html", "source");
    Open({"a.html*a.html**0"}, ".");
    try {
        Build();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // This case is thrown to the caller instead of being shown as a failed run, so progress
        // has not even seen the start. Here source and output are the same file, and a build that
        // went on would delete its own source.
        EXPECT_EQ(error.Message(), Mes(82));
    }
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(site.Read("a.html"), "source");
}

// Fails the write of every file created whose name contains `name`, after
// half of its bytes, as a full disk does.
class FullDisk : public platform::FileOps {
public:
    explicit FullDisk(std::string name) : FName(std::move(name)) {}
    int Open(const char* path, int flags, mode_t mode) override {
        const int fd = FileOps::Open(path, flags, mode);
        // Only a file opened with O_CREAT is remembered, so reading a source of the same name is
        // left alone. The whole path is searched, which also finds a temporary file whose name
        // contains the output's.
        if (fd >= 0 && (flags & O_CREAT) && std::strstr(path, FName.c_str()))
            FFailing = fd;
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t count) override {
        if (fd != FFailing)
            return FileOps::Write(fd, data, count);
        // Forgotten after one failure, because the system may give the same descriptor number to
        // the next file opened.
        FFailing = -1;
        FileOps::Write(fd, data, count / 2);
        errno = ENOSPC;
        return -1;
    }

private:
    std::string FName;
    int FFailing = -1;
};

TEST_F(CompileTest, AFailedWriteNamesTheOutputAndLeavesTheOldOneWhole) {
    site.Write("a.zmt", "new a\r\n");
    site.Write("b.zmt", "new b, long enough to be cut in half\r\n");
    site.Write("img/c.gif", "GIF89a new");
    // The flags make both runs treat each entry. The first run writes a.html and stops at b.html;
    // the second writes a.html and b.html and stops at c.gif.
    Open({"a.zmt*a.html**1", "b.zmt*b.html**1", "img\\c.gif*c.gif**1"});
    site.Write("out/b.html", "old b");
    site.Write("out/c.gif", "old c");
    const std::string project = site.Read("site.zmp");
    for (const char* failing : {"b.html", "c.gif"}) {
        FullDisk disk(failing);
        // Declared after disk, so it is destroyed first and the replaced operations are put back
        // while disk still exists.
        const platform::ScopedFileOps scope(disk);
        EXPECT_FALSE(Make()) << failing;
        EXPECT_THAT(progress.finalText, HasSubstr(site.ProgramPath("out").ToStdString()));
        EXPECT_THAT(progress.finalText, HasSubstr(failing));
        EXPECT_THAT(progress.finalText, HasSubstr("(112)"));
    }
    EXPECT_EQ(Out("a.html"), "new a");
    EXPECT_EQ(Out("b.html"), "new b, long enough to be cut in half"); // the second run wrote it
    EXPECT_EQ(Out("c.gif"), "old c");
    EXPECT_EQ(site.Read("site.zmp"), project);
    // The half-written data must not stay behind under a temporary name either.
    for (const std::string& name : site.List("out"))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(CompileTest, CompileFileGivesTheOutputNameOfOneFile) {
    site.Write("a.zmt", "a\r\n");
    site.Write("m.rm", " Q\r\n");
    site.Write("off.zmt", "off\r\n");
    site.Write("extra.zmt", "extra\r\n");
    Open({"a.zmt*pages\\a.html**0", "m.rm*m.html**0", "off.zmt*off.html***1"});
    // The result is the output name as the project spells it, with backslashes, not a path on
    // disk.
    EXPECT_EQ(process.CompileFile("a.zmt"), "pages\\a.html");
    EXPECT_EQ(Out("pages/a.html"), "a");
    EXPECT_THAT(progress.events, ElementsAre("started", "succeeded", "hide"));
    // An empty name stands for no output: the entry's fifth field disables it.
    EXPECT_EQ(process.CompileFile("off.zmt"), "");
    EXPECT_FALSE(site.Exists("out/off.html"));
    // A module without %COMPILE asked for by name: warning 44.
    EXPECT_EQ(process.CompileFile("m.rm"), "");
    EXPECT_THAT(ui.warnings, ElementsAre(FormatMes(44, "m.rm").ToStdString()));
    // A file that is not an entry is compiled after the entries.
    EXPECT_EQ(process.CompileFile("extra.zmt"), "extra.html");
    EXPECT_EQ(Out("extra.html"), "extra");
    // A failed run gives nothing, after the user saw the error.
    site.Write("a.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W nosuch\r\n</SCRIPT>\r\n");
    progress.events.clear();
    // Makes a.zmt newer than its output. CompileFile treats the entries before the extra file, so
    // the broken a.zmt stops the run before extra.zmt is reached.
    Age("a.zmt", 10);
    EXPECT_EQ(process.CompileFile("extra.zmt"), "");
    EXPECT_THAT(progress.events, ElementsAre("started", "failed", "wait", "hide"));
}

TEST_F(CompileTest, BuildDeletesTheOutputsOfEntriesThatNoLongerProduceOne) {
    site.Write("m.rm", " Q\r\n");
    site.Write("off.zmt", "x\r\n");
    site.Write("plain.zmt", "x\r\n");
    // plain.zmt has an empty output name, and the output is then named after the source:
    // plain.html.
    Open({"m.rm*m.html**0", "off.zmt*off.html***1", "plain.zmt*"});
    site.Write("out/m.html", "from an older %COMPILE");
    site.Write("out/off.html", "from before it was disabled");
    site.Write("out/plain.html", "old");
    site.Write("out/other.html", "not an output");
    ASSERT_TRUE(Build());
    EXPECT_FALSE(site.Exists("out/m.html"));
    EXPECT_FALSE(site.Exists("out/off.html"));
    EXPECT_EQ(Out("plain.html"), "x");
    // No entry names this file, so Build must leave it where it is.
    EXPECT_EQ(Out("other.html"), "not an output");
    EXPECT_EQ(process.Counts().disabled, 1);
}

TEST_F(CompileTest, JunkEntriesDoNotStopTheRunOrWriteOutsideTheDestination) {
    site.Write("a.zmt", "a\r\n");
    site.Write("site.zmp", std::string("a.zmt*a.html**0\r\n*junk\r\n\x01\x02\x03*\x7F\r\n"
                                       "a.zmt*****************************x\r\n*DST=out\r\n"));
    site.Write("out/.keep", "");
    // The project is made from the raw file here because the test is about how damaged lines are
    // read and then treated.
    SetCurrentProject(std::make_unique<TProject>(site.ProgramPath("site.zmp")));
    EXPECT_FALSE(Build());
    EXPECT_THAT(progress.finalText, HasSubstr("\x01\x02\x03"));
    // A listing of the project folder shows that no junk name turned into a file there.
    EXPECT_EQ(site.List(""), (std::vector<std::string>{"a.zmt", "out", "site.zmp"}));
}

} // namespace

namespace {

TEST_F(CompileTest, MakeEntriesTreatsOnlyTheNamedEntries) {
    site.Write("a.zmt", "a\r\n");
    site.Write("b.zmt", "b\r\n");
    Open({"a.zmt*a.html**0", "b.zmt*b.html**0"});
    ASSERT_TRUE(Make());
    site.Write("a.zmt", "a2\r\n");
    site.Write("b.zmt", "b2\r\n");
    Age("a.zmt", -10);
    Age("b.zmt", -10);
    Age("out/a.html", -20);
    Age("out/b.html", -20);
    // Both pages are out of date, ten seconds against twenty, but only the named one is compiled.
    // Names are compared without regard to case.
    EXPECT_TRUE(process.MakeEntries({"B.ZMT"}));
    EXPECT_EQ(Out("a.html"), "a");
    EXPECT_EQ(Out("b.html"), "b2");
    // Up to date, a named entry is left alone as a make leaves it.
    site.Write("b.zmt", "b3\r\n");
    // The text has changed, yet the source is now older than the output just written. The time
    // decides, so the output keeps b2.
    Age("b.zmt", -30);
    EXPECT_TRUE(process.MakeEntries({"b.zmt"}));
    EXPECT_EQ(Out("b.html"), "b2");
}

} // namespace
