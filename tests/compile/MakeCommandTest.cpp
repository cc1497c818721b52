// zimra make and zimra build run as separate processes on copies of small
// projects; the files they write are compared byte for byte with the
// expected files under tests/data/compile/expected.

#include "tests/support/ScratchFolder.h"
#include "tests/support/TerminalProcess.h"
#include "tests/support/ZimraProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <iterator>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// ZIMRA_TEST_DATA has to be a string literal from the build, as it is joined to the text after it
// by the compiler.
const std::string Fixtures = ZIMRA_TEST_DATA "/compile";

// The environment that preloads the failing-write shim (a sanitized zimra
// accepts a library loaded before its runtime only when told so).
std::vector<std::string> WithShim(const std::vector<std::string>& settings) {
    // The shim's path is joined into the literal in the same way. The settings that follow are
    // read by the shim inside the zimra process, so each run can fail at a different place.
    std::vector<std::string> environment = {"LD_PRELOAD=" ZIMRA_FAIL_SHIM,
                                            "ASAN_OPTIONS=verify_asan_link_order=0"};
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

// Reads in binary so that CR and LF stay as they are. A file that cannot be opened gives an empty
// string, not an error, so a misspelt expected file shows up as a difference from the output.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class MakeCommandTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the fixture project, so it can rewrite sources, the project
    // file and folders without affecting the others.
    MakeCommandTest() {
        std::filesystem::copy(Fixtures + "/site", site.Native(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directory(site.Native("out"));
    }

    // zimra started in the project's folder, so it shows paths relative to it.
    Outcome Run(const char* command, const std::vector<std::string>& environment = {}) {
        return Zimra({command, "site.zmp"}, environment, site.Native());
    }
    std::string Expected(const std::string& relative) const {
        return ReadFile(Fixtures + "/expected/" + relative);
    }
    // Every output of the fixture holds its expected bytes.
    void ExpectTheWholeSite() const {
        // The expected files lie in one folder per line-end style; this is the set for CRLF. The
        // picture is compared with its source instead, since it is copied byte for byte.
        for (const char* name : {"index.html", "list.html", "about.html", "map.html", "ru.html",
                                 "own.html", "koi.html", "style.css"})
            EXPECT_EQ(site.Read(std::string("out/") + name), Expected(std::string("crlf/") + name))
                << name;
        EXPECT_EQ(site.Read("out/img/dot.gif"), site.Read("img/dot.gif"));
        // layout.rm is the entry without an output, so a file of this name would mean that a
        // module without %COMPILE had been written.
        EXPECT_FALSE(site.Exists("out/layout.html"));
    }
    // The offset is counted from the clock of the file system library, as last_write_time takes no
    // other time type. A negative number lies in the past.
    void SetTime(const std::string& relative, int secondsFromNow) const {
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(site.Native(relative),
                                         now + std::chrono::seconds(secondsFromNow));
    }
    // Changes the first occurrence only. The ASSERT leaves just this helper, not the calling test,
    // which goes on with the file unchanged.
    void Replace(const std::string& relative, const std::string& from, const std::string& to) {
        std::string text = site.Read(relative);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        site.Write(relative, text.replace(at, from.size(), to));
    }
    // Looks for .tmp anywhere in the name, so it finds temporary files whatever comes before or
    // after that part.
    std::vector<std::string> TemporaryFiles(const std::string& folder) const {
        std::vector<std::string> names;
        for (const std::string& name : site.List(folder))
            if (name.find(".tmp") != std::string::npos)
                names.push_back(name);
        return names;
    }

    ScratchFolder site;
};

TEST_F(MakeCommandTest, BuildWritesTheSiteAndReportsEveryFile) {
    const Outcome build = Run("build");
    ASSERT_EQ(build.status, 0) << build.err;
    ExpectTheWholeSite();
    // The action is padded to twelve characters, which lines up the names; the spaces in the
    // expected texts are part of that.
    EXPECT_THAT(build.err, HasSubstr("compiled    pages/index.zmt -> index.html\n"));
    EXPECT_THAT(build.err, HasSubstr("copied      img/dot.gif -> img/dot.gif\n"));
    EXPECT_THAT(build.err, HasSubstr("no output   layout.rm"));
    // The counts add up to the ten entries: index, list, map, ru and own are compiled; about,
    // style, koi and the picture are copied; layout gives nothing.
    EXPECT_THAT(build.err, HasSubstr("10 file(s): 5 compiled, 4 copied, 0 up to date, 0 unchanged, "
                                     "1 without output, in "));
}

TEST_F(MakeCommandTest, PathsAreShownAsTheShellNamesThemFromTheStartingFolder) {
    // Started in the project's parent, sources are shown below the project's
    // folder name; an error's file too, so editors can open it.
    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 1/0\r\n</SCRIPT>\r\n");
    const std::filesystem::path folder(site.Native());
    const std::string name = folder.filename().string();
    // The process starts one folder above the project, so the same files now carry the project
    // folder's name in front.
    Outcome build = Zimra({"build", name + "/site.zmp"}, {}, folder.parent_path().string());
    EXPECT_EQ(build.status, 1);
    EXPECT_THAT(build.err, HasSubstr("compiled    " + name + "/pages/index.zmt -> index.html\n"));
    EXPECT_THAT(build.err, HasSubstr("\n" + name + "/pages/list.zmt:2:6: Division by zero\n"));
    // Started elsewhere, they are absolute.
    const ScratchFolder elsewhere;
    // The starting folder is unrelated to the project's, so no short relative path leads there and
    // the full path is printed.
    build = Zimra({"build", site.Native("site.zmp")}, {}, elsewhere.Native());
    EXPECT_THAT(build.err,
                HasSubstr("compiled    " + site.Native("pages/index.zmt") + " -> index.html\n"));
}

// The make finds eight outputs newer than their sources. The picture's copy carries the time of
// its source, so it does not count as newer and is copied again.
TEST_F(MakeCommandTest, MakeAfterBuildCompilesNothingButCopiesTheBytesAgain) {
    ASSERT_EQ(Run("build").status, 0);
    const Outcome make = Run("make");
    ASSERT_EQ(make.status, 0) << make.err;
    ExpectTheWholeSite();
    for (const char* source : {"pages/index.zmt", "pages/list.zmt", "about.html", "style.css",
                               "map.rm", "ru.zmt", "own.zmt", "koi.html"})
        EXPECT_THAT(make.err, HasSubstr(std::string("up to date  ") + source + "\n"));
    EXPECT_THAT(make.err, HasSubstr("copied      img/dot.gif"));
    EXPECT_THAT(make.err, HasSubstr("0 compiled, 1 copied, 8 up to date"));
}

TEST_F(MakeCommandTest, AChangedSourceIsCompiledAgain) {
    ASSERT_EQ(Run("build").status, 0);
    // Raises the end of the page's loop from 3 to 4, so its output must differ from the one the
    // build wrote.
    Replace("pages/list.zmt", "1:1:3", "1:1:4");
    // One second ahead of now, so the source is newer than the output written a moment ago even
    // where the two would otherwise get nearly equal times.
    SetTime("pages/list.zmt", 1);
    const Outcome make = Run("make");
    ASSERT_EQ(make.status, 0) << make.err;
    EXPECT_THAT(make.err, HasSubstr("compiled    pages/list.zmt -> list.html"));
    EXPECT_THAT(make.err, HasSubstr("up to date  pages/index.zmt"));
    EXPECT_EQ(site.Read("out/list.html"), Expected("changed/list.html"));
}

TEST_F(MakeCommandTest, AnOutputDatedInTheFutureIsRebuilt) {
    ASSERT_EQ(Run("build").status, 0);
    // The bytes are spoiled as well, so the test can tell a rebuilt page from one left alone
    // because its date looked newer than the source's.
    site.Write("out/index.html", "damaged");
    SetTime("out/index.html", 3600);
    const Outcome make = Run("make");
    ASSERT_EQ(make.status, 0) << make.err;
    EXPECT_THAT(make.err, HasSubstr("compiled    pages/index.zmt -> index.html"));
    EXPECT_EQ(site.Read("out/index.html"), Expected("crlf/index.html"));
}

TEST_F(MakeCommandTest, LineEndsFollowTheSaveStyle) {
    for (const auto& [style, folder] : {std::pair{"1", "lf"}, std::pair{"2", "cr"}}) {
        std::string project = site.Read("site.zmp");
        // The searched text is 11 characters long, so the position found plus 11 is the style
        // digit, and exactly that one character is replaced.
        project[project.find("*SaveStyle=") + 11] = style[0];
        site.Write("site.zmp", project);
        const Outcome build = Run("build");
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(site.Read("out/list.html"), Expected(std::string(folder) + "/list.html"))
            << style;
    }
}

TEST_F(MakeCommandTest, AnEngineErrorIsReportedAtItsPlaceWithTheLine) {
    site.Write("pages/list.zmt", "<Top title=\"List\">\r\n<SCRIPT LANGUAGE=\"ZIMRA\">\r\n"
                                 " S x=1 W y\r\n</SCRIPT>\r\n");
    const Outcome build = Run("build");
    EXPECT_EQ(build.status, 1);
    EXPECT_THAT(build.err, HasSubstr("pages/list.zmt:3:10: "));
    EXPECT_THAT(build.err, HasSubstr("\n S x=1 W y\n         ^\n"));
    // The entries are treated in order and the run stops at the error: index is written before it,
    // while list itself and about after it are not.
    EXPECT_TRUE(site.Exists("out/index.html"));
    EXPECT_FALSE(site.Exists("out/list.html"));
    EXPECT_FALSE(site.Exists("out/about.html"));

    // In a module, the module's file is named.
    site.Write("layout.rm", " Q\r\n&Top(title): W title\r\n W 1/0\r\n&\r\n&End: Q\r\n&\r\n");
    // The fault now lies in the tag that the pages call. The line number is the one within the
    // module, where W 1/0 stands third.
    const Outcome module = Run("build");
    EXPECT_EQ(module.status, 1);
    EXPECT_THAT(module.err, HasSubstr("layout.rm:3:"));
    EXPECT_THAT(module.err, HasSubstr("\n W 1/0\n"));
}

TEST_F(MakeCommandTest, CtrlCStopsTheRunWithExitCode130) {
    // F without a range loops until it is stopped from outside, so the process cannot end before
    // the interrupt arrives.
    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n F  S x=1\r\n</SCRIPT>\r\n");
    ZimraProcess run({"build", "site.zmp"}, {}, site.Native());
    // The page before the looping one has been reported, so the run is about to enter list.zmt.
    // The short sleep after this gives it time to reach the loop.
    ASSERT_TRUE(run.WaitForError("pages/index.zmt -> index.html", 20000)) << run.Error();
    usleep(100 * 1000);
    run.Interrupt();
    // 130 is 128 plus SIGINT, which is 2, the usual way a shell reports a process ended by Ctrl+C.
    EXPECT_EQ(run.Finish().status, 130) << run.Error();
    EXPECT_THAT(run.Error(), HasSubstr("pages/list.zmt:2:"));
    EXPECT_TRUE(site.Exists("out/index.html"));
    EXPECT_FALSE(site.Exists("out/list.html"));
    EXPECT_FALSE(site.Exists("out/about.html"));
}

// SIGTERM and SIGHUP stop a build as Ctrl+C does: the page's tables are
// saved, no temporary file stays in the destination, and the exit code is
// 128 + the signal.
TEST_F(MakeCommandTest, TerminationSignalsStopTheRunAndSaveItsTables) {
    // The page makes the file "held" once its node is set, then loops.
    site.Write("pages/list.zmt",
               "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n S ^Seen(1)=\"list\" S x=$ZE(\"touch " +
                   site.Native("held") + "\",1) F  S x=1\r\n</SCRIPT>\r\n");
    // The codes are 128 plus the signal's number: 15 for SIGTERM gives 143 and 1 for SIGHUP gives
    // 129.
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, code] : cases) {
        // Both files would survive from the previous round. An old held would send the signal too
        // early, and an old table would pass the comparison without having been saved again.
        std::filesystem::remove(site.Native("Seen.^"));
        std::filesystem::remove(site.Native("held"));
        ZimraProcess run({"build", "site.zmp"}, {}, site.Native());
        // Waits at most 3000 times 10 ms, about thirty seconds, and then lets the ASSERT below
        // report what the process had printed.
        for (int i = 0; i < 3000 && !site.Exists("held"); ++i)
            usleep(10 * 1000);
        ASSERT_TRUE(site.Exists("held")) << run.Error();
        kill(run.Pid(), signal);
        EXPECT_EQ(run.Finish().status, code) << run.Error();
        EXPECT_THAT(run.Error(), HasSubstr("pages/list.zmt:2:"));
        // The length 18 is needed because of the zero bytes. The literal is split before the 1
        // because \0 followed by 1 would be read as a single octal escape.
        EXPECT_EQ(site.Read("Seen.^"), std::string("^zrk\0\0\0\0\0\1\0"
                                                   "1\4\0list",
                                                   18));
        // Temporary files in the destination start with a dot, so a name that does was left by the
        // interrupted save.
        for (const std::string& name : site.List("out"))
            EXPECT_NE(name[0], '.') << name << " left after signal " << signal;
    }
}

TEST_F(MakeCommandTest, OutputNamesOutsideTheDestinationAreRefused) {
    site.Write("secret.txt", "precious");
    for (const std::string output :
         {"..\\secret.txt", "\\tmp\\secret.txt", "C:\\secret.txt", "img\\..\\..\\secret.txt"}) {
        // The index page comes first and is flagged compile-always, so its output shows how far
        // the run came. The last refused name goes into img and then up twice, which from out
        // leads to the project folder.
        site.Write("site.zmp", "pages\\index.zmt*index.html*layout*1\r\nstyle.css*" + output +
                                   "**1\r\n*DST=out\r\n");
        for (const char* command : {"make", "build"}) {
            // Put back before each command, so that the result of make cannot be taken for that of
            // build.
            site.Write("out/index.html", "old");
            const Outcome run = Run(command);
            EXPECT_EQ(run.status, 1) << command << " " << output;
            EXPECT_THAT(run.err, HasSubstr("\"" + output + "\" of the project file \"style.css\""))
                << command;
            EXPECT_EQ(site.Read("secret.txt"), "precious");
            // Make treats the entries before it; Build deletes nothing first.
            EXPECT_EQ(site.Read("out/index.html"),
                      std::string(command) == "make" ? Expected("crlf/index.html") : "old");
        }
    }
}

TEST_F(MakeCommandTest, AFullDiskNamesTheFileAndLeavesEarlierOutputsAndTheProject) {
    ASSERT_EQ(Run("build").status, 0);
    const std::string project = site.Read("site.zmp");
    Replace("pages/list.zmt", "1:1:3", "1:1:4");
    Replace("pages/index.zmt", "Index", "Index again");
    // Both pages have to be newer than their outputs. Otherwise the make would skip one of them
    // and the shim's count of created files would hit another output.
    SetTime("pages/list.zmt", 1);
    SetTime("pages/index.zmt", 1);
    // The index page is written, the list page's write fails half-way.
    const Outcome make =
        Run("make", WithShim({"ZIMRA_FAIL_FOLDER=" + site.Native("out/"), "ZIMRA_FAIL_SKIP=1"}));
    // The skip of 1 lets the first file created under out pass, which is the index page. The next
    // one, for the list page, stores half of its first write and then gets ENOSPC.
    EXPECT_EQ(make.status, 1) << make.err;
    EXPECT_THAT(make.err, HasSubstr("(112)"));
    EXPECT_THAT(make.err, HasSubstr("list.html"));
    EXPECT_THAT(site.Read("out/index.html"), HasSubstr("Index again"));
    // The failed write went to another file than the output, so the old page is still complete,
    // not cut in half.
    EXPECT_EQ(site.Read("out/list.html"), Expected("crlf/list.html")); // the old one, whole
    EXPECT_EQ(site.Read("site.zmp"), project);
    EXPECT_TRUE(TemporaryFiles("out").empty());
    // The failed output is not taken as up to date by the next make.
    const Outcome again = Run("make");
    // The old list page is still older than its source, so the make without the shim takes it up
    // again and brings it to the changed text.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(site.Read("out/list.html"), Expected("changed/list.html"));
}

TEST_F(MakeCommandTest, AReadOnlyFileSystemNamesTheFile) {
    // As a file system mounted read-only refuses new files.
    const Outcome refused = Run("build", WithShim({"ZIMRA_FAIL_FOLDER=" + site.Native("out/"),
                                                   "ZIMRA_FAIL_AT=create", "ZIMRA_FAIL_ERRNO=30"}));
    // The shim reads the error number with atoi, so it is passed as digits: 30 is EROFS on Linux.
    // Each file created under out is refused, beginning with the first page.
    EXPECT_EQ(refused.status, 1);
    // The path as the shell names it, relative to the folder zimra started in.
    EXPECT_THAT(refused.err, HasSubstr("Read-only file system (5): out/index.html\n"));
    EXPECT_TRUE(site.List("out").empty());
}

TEST_F(MakeCommandTest, AFolderWithoutWritePermissionNamesTheFile) {
    // The superuser may write in a folder whatever its mode says, so the run would succeed and the
    // test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(chmod(site.Native("out").c_str(), 0555), 0);
    const Outcome denied = Run("build");
    // The mode is put back before the checks, so that the scratch folder can be emptied even when
    // one of them fails.
    chmod(site.Native("out").c_str(), 0755);
    EXPECT_EQ(denied.status, 1);
    EXPECT_THAT(denied.err, HasSubstr("(5)"));
    EXPECT_THAT(denied.err, HasSubstr("index.html"));
}

TEST_F(MakeCommandTest, TheDestinationMustNotBeTheProjectFolder) {
    // The output would be the source itself. Build deletes outputs before it writes them, so the
    // refusal has to come before that step.
    site.Write("site.zmp", "about.html*about.html**0\r\n*DST=.\r\n");
    const Outcome build = Run("build");
    EXPECT_EQ(build.status, 1);
    EXPECT_THAT(build.err, HasSubstr("The destination folder is the project folder"));
    EXPECT_TRUE(site.Exists("about.html"));
}

TEST_F(MakeCommandTest, TablesWrittenByPagesAreSavedAtTheEnd) {
    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n S ^count(\"runs\")=1\r\n"
                                 " W ^count(\"runs\")\r\n</SCRIPT>\r\n");
    const Outcome build = Run("build");
    ASSERT_EQ(build.status, 0) << build.err;
    // The page sees the node it has just set, and the saved table file then lies in the project
    // folder.
    EXPECT_EQ(site.Read("out/list.html"), "1");
    EXPECT_TRUE(site.Exists("count.^"));
}

// Standard error without the elapsed time of the summary.
std::string WithoutTime(const std::string& err) {
    // Searches from the end, so a file name that contains the same text does not cut the output
    // short. Output without a summary, as after an error, is returned as it is.
    const size_t at = err.rfind(", in ");
    return at == std::string::npos ? err : err.substr(0, at);
}

TEST_F(MakeCommandTest, VerboseOrNotALogPrintsEveryFileAndQuietOnlyErrors) {
    const Outcome normal = Run("build");
    ASSERT_EQ(normal.status, 0) << normal.err;
    const Outcome verbose = Zimra({"build", "--verbose", "site.zmp"}, {}, site.Native());
    EXPECT_EQ(verbose.status, 0);
    // The two builds take different times, so the texts are compared without the end of the
    // summary.
    EXPECT_EQ(WithoutTime(verbose.err), WithoutTime(normal.err));
    const Outcome quiet = Zimra({"build", "-q", "site.zmp"}, {}, site.Native());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    ExpectTheWholeSite();

    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 1/0\r\n</SCRIPT>\r\n");
    // The option stands after the project here, so its place on the command line must not matter.
    const Outcome failed = Zimra({"make", "site.zmp", "--quiet"}, {}, site.Native());
    EXPECT_EQ(failed.status, 1);
    // An exact comparison: a quiet run prints the place, the statement and the caret, with neither
    // file lines nor a summary.
    EXPECT_EQ(failed.err, "pages/list.zmt:2:6: Division by zero\n W 1/0\n     ^\n");
}

// On a terminal the status line stands for the file lines; what matters is
// printed above it, and the job does the same.
TEST_F(MakeCommandTest, OnATerminalAStatusLineShowsTheProgress) {
    // NO_COLOR keeps colour sequences out of the output, so the expected texts need to hold only
    // the line-erasing one.
    const std::vector<std::string> terminal = {"TERM=xterm", "NO_COLOR=1"};
    const Outcome build = ZimraOnTerminal({"build", "site.zmp"}, terminal, site.Native());
    ASSERT_EQ(build.status, 0) << build.err;
    ExpectTheWholeSite();
    // The first drawing comes at once: done of total and the current file.
    EXPECT_THAT(build.err, HasSubstr("\r\x1b[K[0/10] 0:0"));
    // On a terminal an ordinary compiled file passes through the status line and leaves no line of
    // its own.
    EXPECT_THAT(build.err, Not(HasSubstr("compiled    pages/index.zmt")));
    // The status line is erased first, by going back to its start and clearing to the end, and the
    // message then takes its place and stays.
    EXPECT_THAT(build.err, HasSubstr("\r\x1b[Kno output   layout.rm (the module has no %COMPILE "
                                     "label)\n"));
    EXPECT_THAT(build.err, HasSubstr("\n10 file(s): 5 compiled, 4 copied, 0 up to date, "
                                     "0 unchanged, 1 without output, in "));
    // The summary ends the output on a line of its own, the status line gone.
    EXPECT_EQ(build.err.back(), '\n');
    // A carriage return after the summary would mean that the status line had been drawn or erased
    // again behind it.
    EXPECT_EQ(build.err.find('\r', build.err.rfind("10 file(s)")), std::string::npos);

    const Outcome verbose =
        ZimraOnTerminal({"build", "--verbose", "site.zmp"}, terminal, site.Native());
    EXPECT_EQ(verbose.status, 0);
    EXPECT_THAT(verbose.err, HasSubstr("compiled    pages/index.zmt -> index.html\n"));
    EXPECT_THAT(verbose.err, HasSubstr("\r\x1b[K["));

    const Outcome quiet =
        ZimraOnTerminal({"build", "--quiet", "site.zmp"}, terminal, site.Native());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    // A terminal that cannot move its cursor gets the lines of a log.
    const Outcome dumb = ZimraOnTerminal({"build", "site.zmp"}, {"TERM=dumb"}, site.Native());
    EXPECT_EQ(dumb.status, 0);
    // Both outputs are from builds, so they treat the same files. The second one is written to no
    // terminal and serves as the pattern for a log.
    EXPECT_EQ(WithoutTime(dumb.err), WithoutTime(Run("build").err));

    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W 1/0\r\n</SCRIPT>\r\n");
    const Outcome failed = ZimraOnTerminal({"make", "site.zmp"}, terminal, site.Native());
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.err, HasSubstr("pages/list.zmt:2:6: Division by zero\n W 1/0\n     ^\n"));
}

TEST(MakeCommandUsageTest, BadUsageAndMissingProjects) {
    // No project, two projects and an empty name are errors of usage and end with 2. A well-formed
    // command whose project does not exist ends with 1, as a failed run does.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"make"}, {"build", "a.zmp", "b.zmp"}, {"make", ""}}) {
        const Outcome run = Zimra(arguments);
        EXPECT_EQ(run.status, 2) << arguments.size();
        EXPECT_THAT(run.err, HasSubstr("usage:"));
    }
    ScratchFolder empty;
    const Outcome missing = Zimra({"make", empty.Native("none.zmp")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("none.zmp"));
}

TEST_F(MakeCommandTest, AnEntryHoldingByteZeroIsRefusedWithItsLine) {
    // The system would open "pages/index.zmt" and the entry, whose extension
    // reads "zmt\0x", would be copied as it stands: the raw macro source.
    site.Write("index.zmt", site.Read("pages/index.zmt"));
    site.Write("site.zmp", "about.html*about.html**0\r\n" +
                               std::string("index.zmt\0x*index.html**0\r\n", 27) + "*DST=out\r\n");
    for (const char* command : {"make", "build"}) {
        const Outcome run = Run(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_THAT(run.err, HasSubstr("Line 2 of the project file \"site.zmp\""));
        // The zero byte is shown as a backslash and a 0, so the message stays printable and the
        // reader sees where it stands.
        EXPECT_THAT(run.err, HasSubstr(": index.zmt\\0x*index.html**0\n"));
        EXPECT_TRUE(site.List("out").empty()) << command;
    }
}

// Runs zimra, which must end within a few seconds with the message: a
// regression that waits for ever fails instead of hanging the tests.
Outcome RunBriefly(const std::vector<std::string>& arguments, const std::string& folder,
                   const std::string& message) {
    ZimraProcess process(arguments, {}, folder);
    // Waits up to ten seconds for the text. A run that never prints it comes back with what it did
    // print, and the callers' check for the message then fails.
    if (!process.WaitForError(message, 10000)) {
        Outcome stuck;
        stuck.err = process.Error();
        return stuck; // the process is killed when `process` goes
    }
    return process.Finish();
}

TEST_F(MakeCommandTest, PipesAndDevicesAreRefusedAtOnceAsSources) {
    // The page uses a table, so the build has to open count.^, which one of the cases below
    // replaces with a pipe.
    site.Write("pages/list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n S ^count(\"runs\")=1\r\n"
                                 "</SCRIPT>\r\n");
    struct Case {
        const char* what;
        const char* pipe; // made a FIFO that nobody writes to
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {"page", "pages/index.zmt", {"build", "site.zmp"}, "(222): pages/index.zmt"},
        {"module", "layout.rm", {"build", "site.zmp"}, "(222): layout.rm"},
        {"table", "count.^", {"build", "site.zmp"}, "(222): "},
        {"project", "pipe.zmp", {"make", "pipe.zmp"}, "(222): pipe.zmp"},
        {"device", nullptr, {"page", "/dev/zero"}, "Not a regular file (222): /dev/zero"},
    };
    for (const Case& c : cases) {
        // Kept so that the next case finds the project whole again. The table and pipe.zmp do not
        // exist beforehand and give an empty text.
        const std::string saved = c.pipe && site.Exists(c.pipe) ? site.Read(c.pipe) : "";
        if (c.pipe) {
            std::filesystem::remove(site.Native(c.pipe));
            // mkfifo fails on a name that exists, so the file has to be removed first. Opening a
            // pipe without a writer for reading would normally wait, which is what the refusal
            // avoids.
            ASSERT_EQ(mkfifo(site.Native(c.pipe).c_str(), 0600), 0) << c.what;
        }
        const Outcome run = RunBriefly(c.arguments, site.Native(), c.message);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.what;
        if (c.pipe) {
            // The pipe has to go before the text is written back: a write to it would wait for a
            // reader instead of creating a file.
            std::filesystem::remove(site.Native(c.pipe));
            if (!saved.empty())
                site.Write(c.pipe, saved);
        }
    }
    // The table error names the table's file.
    ASSERT_EQ(mkfifo(site.Native("count.^").c_str(), 0600), 0);
    // The loop has removed its own pipe, so this one could be made again to check the end of the
    // message, which names the table's file.
    const Outcome table = RunBriefly({"build", "site.zmp"}, site.Native(), "(222): ");
    EXPECT_THAT(table.err, HasSubstr("count.^)"));
}

TEST_F(MakeCommandTest, OutputsNeverGoThroughLinksLeadingOutsideTheDestination) {
    site.Write("elsewhere/index.html", "precious page");
    site.Write("elsewhere/img/dot.gif", "precious image");
    struct Case {
        const char* what;
        const char* link;   // in out/
        const char* target; // relative to out/
        const char* output;
    };
    const Case cases[] = {
        {"a linked file", "out/index.html", "../elsewhere/index.html", "\"index.html\""},
        {"a linked folder", "out/img", "../elsewhere/img", "\"img\\dot.gif\""},
    };
    for (const Case& c : cases) {
        // A relative target is resolved from the folder the link lies in, here out, so
        // ../elsewhere is a folder beside the destination.
        ASSERT_EQ(symlink(c.target, site.Native(c.link).c_str()), 0) << c.what;
        for (const char* command : {"make", "build"}) {
            const Outcome run = Run(command);
            EXPECT_EQ(run.status, 1) << c.what << " " << command;
            EXPECT_THAT(run.err, HasSubstr("The output name " + std::string(c.output)));
            // The message names the link itself, for the second case a folder in the middle of the
            // path, and not merely the output that would have gone through it.
            EXPECT_THAT(run.err, HasSubstr("the symbolic link \"" + site.Native(c.link) + "\""))
                << c.what << " " << command;
            EXPECT_EQ(site.Read("elsewhere/index.html"), "precious page") << c.what;
            EXPECT_EQ(site.Read("elsewhere/img/dot.gif"), "precious image") << c.what;
        }
        // Removes the link and not the file or folder behind it, so the next case starts with a
        // plain destination.
        std::filesystem::remove(site.Native(c.link));
    }
    // A link that stays inside the destination is followed.
    std::filesystem::create_directory(site.Native("out/images"));
    ASSERT_EQ(symlink("images", site.Native("out/img").c_str()), 0);
    const Outcome inside = Run("build");
    EXPECT_EQ(inside.status, 0) << inside.err;
    // The picture arrives in the folder that the link leads to, so a link as such is no reason to
    // refuse an output.
    EXPECT_EQ(site.Read("out/images/dot.gif"), site.Read("img/dot.gif"));
}

TEST_F(MakeCommandTest, StaleTemporaryFilesOfKilledSavesAreRemoved) {
    ASSERT_EQ(Run("build").status, 0);
    // The form that is cleaned up is a dot, the output's name, eight lower-case letters or digits,
    // and .tmp. It is looked for in sub-folders too.
    const std::vector<std::string> stale = {"out/.index.html.k3j5h2a9.tmp",
                                            "out/img/.dot.gif.00000000.tmp"};
    // Each of these misses the form in one point: seven characters instead of eight, upper case,
    // no leading dot, or a wholly different name. A user's own file of such a name must stay.
    const std::vector<std::string> kept = {"out/.index.html.k3j5h2a.tmp",
                                           "out/.index.html.K3J5H2A9.tmp",
                                           "out/index.html.k3j5h2a9.tmp", "out/notes.txt"};
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::vector<std::string>* names : {&stale, &kept})
        for (const std::string& name : *names) {
            site.Write(name, "left over");
            // Set after the write, which gives the file the present time. Both groups get the same
            // age, so what separates them is the name.
            std::filesystem::last_write_time(site.Native(name), old);
        }
    const Outcome make = Run("make");
    ASSERT_EQ(make.status, 0) << make.err;
    for (const std::string& name : stale)
        EXPECT_FALSE(site.Exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(site.Read(name), "left over") << name;
    ExpectTheWholeSite();
}

TEST_F(MakeCommandTest, ADestinationThatIsAFileIsNamedNatively) {
    site.Write("site.zmp", "about.html*about.html**0\r\n*DST=out.txt\r\n");
    site.Write("out.txt", "a file");
    const Outcome make = Run("make");
    // The path is the full native one, whatever form the project file uses for its destination.
    EXPECT_THAT(make.err, HasSubstr("Not a directory (267): " + site.Native("out.txt")));
    EXPECT_THAT(make.err, Not(HasSubstr("Is a directory")));
    EXPECT_EQ(site.Read("out.txt"), "a file");
}

TEST_F(MakeCommandTest, AnOutputNameEndingInASeparatorIsRefused) {
    site.Write("site.zmp", "about.html*sub\\**0\r\n*DST=out\r\n");
    const Outcome make = Run("make");
    EXPECT_EQ(make.status, 1);
    // A name that ends in a separator names a folder and leaves no file name to write to.
    EXPECT_THAT(make.err, HasSubstr("\"sub\\\" of the project file \"about.html\""));
    EXPECT_TRUE(site.List("out").empty());
}

TEST_F(MakeCommandTest, AHugeProjectLineIsQuotedAtMostAScreenLineLong) {
    const std::string huge(20 * 1024 * 1024, 'x');
    // The three lines are an output name too long to use, a source name too long to use, and a
    // long name that is refused for its last separator. Each takes another way to an error
    // message.
    for (const std::string& line :
         {"about.html*" + huge + "**0", huge + ".html*a.html**0", "about.html*" + huge + "\\**0"}) {
        site.Write("site.zmp", line + "\r\n*DST=out\r\n");
        const Outcome make = Run("make");
        EXPECT_EQ(make.status, 1);
        // The quoted name is cut and marked with dots. Without the cut the message would carry all
        // twenty megabytes to the terminal.
        EXPECT_THAT(make.err, HasSubstr(std::string(40, 'x') + "..."));
        // The message and the summary, each within a few screen lines.
        EXPECT_LT(make.err.size(), 1000u) << make.err.substr(0, 1000);
    }
}

// zimra make and build killed, as by a crash, before each file operation in
// the destination in turn: every output must then be its old or its new
// complete self (or absent, where Build had deleted it), and the next make
// must restore the whole site and leave no temporary file behind.
class CrashConsistencyTest : public ::testing::Test {
protected:
    // The three entries cover a page at the top of the destination, a page in a sub-folder and a
    // byte copy in another, so the folders have to be made during the run as well.
    CrashConsistencyTest() {
        WriteSources("1");
        site.Write("site.zmp", "a.zmt*a.html**0\r\nb.zmt*pages\\b.html**0\r\n"
                               "img\\p.gif*img\\p.gif**0\r\n*DST=out\r\n");
        std::filesystem::create_directory(site.Native("out"));
    }

    // The version goes into each of the three sources, so no output of version 1 equals that of
    // version 2 and a mixture of the two can be recognised.
    void WriteSources(const std::string& version) {
        site.Write("a.zmt",
                   "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W \"page a " + version + "\"\r\n</SCRIPT>\r\n");
        site.Write("b.zmt", "<p>\r\n<SCRIPT LANGUAGE=\"ZIMRA\">\r\n W \"page b " + version +
                                "\"\r\n</SCRIPT>\r\n</p>\r\n");
        // The picture is 3006 bytes long and filled with the version's digit, so a cut or mixed
        // copy differs from both complete ones.
        site.Write("img/p.gif", "GIF89a" + std::string(3000, version[0]));
    }
    // The outputs' bytes and times.
    struct Snapshot {
        std::vector<std::string> bytes;
        std::vector<std::filesystem::file_time_type> times;
    };
    // Needs a complete destination: asking for the time of a missing output throws. The elements
    // stand in the order of Outputs, which Restore and the comparisons rely on.
    Snapshot Take() const {
        Snapshot snapshot;
        for (const char* output : Outputs) {
            snapshot.bytes.push_back(site.Read(std::string("out/") + output));
            snapshot.times.push_back(
                std::filesystem::last_write_time(site.Native("out/") + output));
        }
        return snapshot;
    }
    void Restore(const Snapshot& snapshot) const {
        // Clears the whole destination, so that temporary files and folders left by one killed run
        // cannot influence the next.
        std::filesystem::remove_all(site.Native("out"));
        for (size_t i = 0; i < std::size(Outputs); ++i) {
            const std::string name = std::string("out/") + Outputs[i];
            site.Write(name, snapshot.bytes[i]);
            // Set after the write, as writing changes the time. The old times are what make the
            // outputs older than the sources again.
            std::filesystem::last_write_time(site.Native(name), snapshot.times[i]);
        }
    }
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Native("out")))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                names.push_back(entry.path().string());
        return names;
    }

    // Kills `command` at each operation in turn; gives how many runs were
    // killed before one completed.
    int KillAtEveryOperation(const char* command, const Snapshot& before, const Snapshot& after,
                             bool missingAllowed) {
        for (int at = 1; at < 200; ++at) {
            Restore(before);
            // The folder is given without a closing slash, so changes to out itself are counted
            // along with those below it.
            const Outcome killed = Zimra({command, "site.zmp"},
                                         WithShim({"ZIMRA_KILL_FOLDER=" + site.Native("out"),
                                                   "ZIMRA_KILL_AT=" + std::to_string(at)}),
                                         site.Native());
            // The outputs are looked at before the repair, in just the state in which the kill
            // left them.
            for (size_t i = 0; i < std::size(Outputs); ++i) {
                const std::string name = std::string("out/") + Outputs[i];
                if (!site.Exists(name)) {
                    // Build deletes old outputs first and may be killed before it writes the new
                    // ones. Make deletes none, so for it a missing output is an error.
                    EXPECT_TRUE(missingAllowed) << command << " killed at " << at << ": " << name;
                    continue;
                }
                const std::string bytes = site.Read(name);
                EXPECT_TRUE(bytes == before.bytes[i] || bytes == after.bytes[i])
                    << command << " killed at " << at << ": " << name << " holds " << bytes;
            }
            // Runs without the shim on what the kill left, and must reach the new bytes from
            // there. Times are not compared, as a repaired output gets a new one.
            const Outcome repair = Run("make");
            EXPECT_EQ(repair.status, 0) << repair.err;
            EXPECT_EQ(Take().bytes, after.bytes) << command << " killed at " << at;
            EXPECT_EQ(TemporaryFiles(), std::vector<std::string>())
                << command << " killed at " << at;
            // A killed process is reported as 128 plus 9. Any other status means it ran to its end
            // with fewer operations than the number asked for: with 12 operations it is killed in
            // rounds 1 to 12, completes in round 13, and 12 is returned.
            if (killed.status != 128 + SIGKILL) {
                EXPECT_EQ(killed.status, 0) << killed.err;
                return at - 1;
            }
        }
        // Reached when 199 rounds were all killed. The limit keeps a run whose operations never
        // end from holding up the tests.
        ADD_FAILURE() << command << " was still killed after 200 operations";
        return 0;
    }

    Outcome Run(const char* command) { return Zimra({command, "site.zmp"}, {}, site.Native()); }

    // A page, a page in a sub-folder, a byte copy in another.
    static constexpr const char* Outputs[] = {"a.html", "pages/b.html", "img/p.gif"};
    ScratchFolder site;
};

TEST_F(CrashConsistencyTest, AKilledMakeOrBuildLeavesOldOrNewOutputsAndTheNextMakeRepairs) {
    ASSERT_EQ(Run("build").status, 0);
    const Snapshot before = Take();
    WriteSources("2");
    ASSERT_EQ(Run("build").status, 0);
    const Snapshot after = Take();
    // If the two versions gave the same bytes, the check for old or new contents would pass
    // whatever was written.
    ASSERT_NE(before.bytes, after.bytes);
    // Sources newer than every old output: each must be treated again.
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    // An hour ahead, so the sources are newer than the restored outputs and also than those a
    // killed run wrote moments before. The repairing make therefore treats each entry in every
    // round.
    for (const char* source : {"a.zmt", "b.zmt", "img/p.gif"})
        std::filesystem::last_write_time(site.Native(source), later);

    // Three outputs, each written, synced, renamed: many operations each.
    EXPECT_GT(KillAtEveryOperation("make", before, after, false), 8);
    // Missing outputs are allowed here because of the deletion at the start of a build. More than
    // 8 kills are required so that the test fails if the shim was not loaded or counted almost
    // nothing.
    EXPECT_GT(KillAtEveryOperation("build", before, after, true), 8);
}

} // namespace
