// The zimra executable's `page` and `run -f` sub-commands, run as separate
// processes on files in a scratch folder.

#include "tests/support/ZimraProcess.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::string_literals;

// GoogleTest makes a new fixture object for each test, so no test sees the files or tables of
// another.
class HeadlessFilesTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(HeadlessFilesTest, PageWritesTheOutputLinesJoinedWithLineFeeds) {
    // The module defines the two tags the page uses; the page's first script block loads them with
    // D ^TAGS.
    folder.Write("tags.rm", "&HEAD(TITLE): W \"<html><title>\",TITLE,\"</title>\"\r\n&\r\n"
                            "&FOOT:\r\n W \"</html>\"\r\n&\r\n");
    // The title is written as Windows-1251 bytes, while the expected output has the same word in
    // UTF-8, so the test covers the conversion too.
    folder.Write("page.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n"
                             "D ^TAGS\r\n"
                             "</SCRIPT><HEAD TITLE=\"\xcf\xf0\xe8\xe2\xe5\xf2\">\r\n"
                             "<ul>\r\n"
                             "<SCRIPT LANGUAGE=\"ZIMRA\">\r\n"
                             "F I=1:1:2 W \"<li>\",I,!\r\n"
                             "</SCRIPT></ul>\r\n"
                             "<FOOT>");
    const Outcome outcome = Zimra({"page", folder.Native("page.zmt")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The source's CR LF pairs come out as single line feeds, none follows the last line, and the
    // block that only loads the tags leaves no empty line.
    EXPECT_EQ(outcome.out, "<html><title>Привет</title>\n<ul>\n<li>1\n<li>2\n</ul>\n</html>");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(HeadlessFilesTest, PageErrorsShowFileLineColumnTheLineAndCarets) {
    // The tab counts as one column, which puts Y at column 8. The caret line repeats the tab and
    // adds six blanks, so the caret stands under Y at any tab width.
    folder.Write("bad.zmt", "text\n<SCRIPT LANGUAGE=\"ZIMRA\">\n\tW \"a\",Y\n</SCRIPT>\n");
    const std::string page = folder.Native("bad.zmt");
    Outcome outcome = Zimra({"page", page});
    EXPECT_EQ(outcome.status, 1);
    // Neither the plain text before the error nor the "a" already written by the script reaches
    // standard output.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, page + ":3:8: Undefined variable\n\tW \"a\",Y\n\t      ^\n");

    // An error in a module's code is shown in the module file.
    folder.Write("m.rm", "X: W \"x\"\r\n   W 1/0\r\n");
    // The failing divisor is the eighth character of the module's second line; the page that calls
    // it is not named in the message.
    folder.Write("calls.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\nD X^M\n</SCRIPT>\n");
    outcome = Zimra({"page", folder.Native("calls.zmt")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, folder.Native("m.rm") + ":2:8: Division by zero\n   W 1/0\n       ^\n");

    // A script block that is not closed selects its opening line.
    folder.Write("open.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\nW 1\n");
    outcome = Zimra({"page", folder.Native("open.zmt")});
    EXPECT_EQ(outcome.status, 1);
    // The position is the start of the tag, and the carets span the whole opening line, not one
    // character.
    EXPECT_EQ(outcome.err, folder.Native("open.zmt") +
                               ":1:1: Tag definition or script block not closed\n"
                               "<SCRIPT LANGUAGE=\"ZIMRA\">\n^^^^^^^^^^^^^^^^^^^^^^^^^\n");
}

TEST_F(HeadlessFilesTest, PageIsTheCurrentSourceWhileItCompiles) {
    folder.Write("f.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\nW $ZFILE\n</SCRIPT>\n");
    // Run from inside the folder with a relative name, because $ZFILE is expected to give the name
    // as it was passed.
    const Outcome outcome = Zimra({"page", "f.zmt"}, {}, folder.Native());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "f.zmt");
}

// With --project the page is compiled as the project's make compiles it:
// the output equals the make's output file byte for byte.
TEST_F(HeadlessFilesTest, PageOfAProjectWritesWhatTheMakeWrites) {
    std::filesystem::copy(ZIMRA_TEST_DATA "/compile/site", folder.Native(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directory(folder.Native("out"));
    folder.Write("lib.rm", "S L=\"lib\"\r\n");
    // Prints three things that depend on the project: the page's name, a value from a table, and a
    // variable set by the library module.
    folder.Write("pages/zfile.zmt", "<Top title=\"Z\">\r\n<SCRIPT LANGUAGE=\"ZIMRA\">\r\n"
                                    "W $ZFILE,\"-\",^T(1),\"-\",L\r\n</SCRIPT>\r\n<End>\r\n");
    // Adds the page as a further entry and names lib as the library. The entry has a backslash in
    // its path, and that form is what $ZFILE is expected to print.
    folder.Write("site.zmp", folder.Read("site.zmp") + "pages\\zfile.zmt*zfile.html*layout*0\r\n" +
                                 "*Library=lib\r\n");
    // Stores the table value in the project's folder before the make reads it.
    ASSERT_EQ(Zimra({"run", "S ^T(1)=\"tab\""}, {}, folder.Native()).status, 0);
    const Outcome make = Zimra({"make", "site.zmp"}, {}, folder.Native());
    ASSERT_EQ(make.status, 0) << make.err;
    // Checks the make's own result first; otherwise two equally wrong outputs would pass the
    // comparison below.
    EXPECT_NE(folder.Read("out/zfile.html").find("pages\\zfile.zmt-tab-lib"), std::string::npos)
        << folder.Read("out/zfile.html");
    const struct {
        const char* page;
        const char* output;
    } cases[] = {
        {"pages/index.zmt", "index.html"}, {"pages/list.zmt", "list.html"},   {"ru.zmt", "ru.html"},
        {"own.zmt", "own.html"},           {"pages/zfile.zmt", "zfile.html"},
    };
    for (const auto& c : cases) {
        // The pages are named with forward slashes although the project lists this one with a
        // backslash, so the equal output also shows that the entry is found.
        const Outcome page = Zimra({"page", "--project", "site.zmp", c.page}, {}, folder.Native());
        EXPECT_EQ(page.status, 0) << c.page << "\n" << page.err;
        EXPECT_EQ(page.out, folder.Read(std::string("out/") + c.output)) << c.page;
    }
    // A project that cannot be read, and bad usage.
    EXPECT_EQ(Zimra({"page", "--project", "missing.zmp", "ru.zmt"}, {}, folder.Native()).status, 1);
    EXPECT_EQ(Zimra({"page", "--project", "site.zmp"}, {}, folder.Native()).status, 2);
}

TEST_F(HeadlessFilesTest, PageOfAMissingFileOrBadUsage) {
    const Outcome outcome = Zimra({"page", folder.Native("missing.zmt")});
    // A file that cannot be read is a failure of the work, 1; a wrong number of operands is wrong
    // usage, 2.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("missing.zmt"), std::string::npos) << outcome.err;
    EXPECT_EQ(Zimra({"page"}).status, 2);
    EXPECT_EQ(Zimra({"page", "a.zmt", "b.zmt"}).status, 2);
}

TEST_F(HeadlessFilesTest, RunFileStartsAtTheLabelOrAtTheTop) {
    // Q ends the code at the top, so a run without a label never reaches X.
    folder.Write("lib.rm", "W \"top\",!\r\nQ\r\nX: W \"x\",%G,! Q\r\nY: D ^OTHER\r\n");
    folder.Write("other.rm", "W \"other\"\r\n");
    const std::string module = folder.Native("lib.rm");
    Outcome outcome = Zimra({"run", "-f", module});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "top\n");
    // The label is given in lower case and still finds X. What was written before the error stays
    // on standard output, unlike with page.
    outcome = Zimra({"run", "-f", module, "x"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "x");
    // %G begins at column 10, and two carets cover its two characters.
    EXPECT_EQ(outcome.err, module + ":3:10: Undefined variable\nX: W \"x\",%G,! Q\n         ^^\n");
    // Modules are found in the file's folder.
    outcome = Zimra({"run", "-f", module, "Y"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "other");
    outcome = Zimra({"run", "-f", module, "NOSUCH"});
    EXPECT_EQ(outcome.status, 1);
    // There is no line to point at, so the message names only the file.
    EXPECT_EQ(outcome.err, module + ": Label not found\n");
}

TEST_F(HeadlessFilesTest, RunFileUsage) {
    // In turn: no file after -f, an operand too many, and a file whose extension is not that of a
    // module.
    EXPECT_EQ(Zimra({"run", "-f"}).status, 2);
    EXPECT_EQ(Zimra({"run", "-f", "a.rm", "L", "extra"}).status, 2);
    EXPECT_EQ(Zimra({"run", "-f", folder.Native("a.txt")}).status, 2);
    const Outcome missing = Zimra({"run", "-f", folder.Native("missing.rm")});
    EXPECT_EQ(missing.status, 1);
    // The message shows the extension in capitals although it was passed as "rm".
    EXPECT_NE(missing.err.find("missing.RM"), std::string::npos) << missing.err;
}

TEST_F(HeadlessFilesTest, ModulesAndPagesKeepTheirTablesInTheFilesFolder) {
    folder.Write("fill.rm", "S ^Log(\"m\")=1\r\n");
    Outcome outcome = Zimra({"run", "-f", folder.Native("fill.rm")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The s suffix keeps the zero bytes, at which a plain literal would end. The value is a
    // separate piece because "\0" directly followed by "1" would be read as one octal escape.
    EXPECT_EQ(folder.Read("Log.^"), "^zrk\0\0\0\0\0"s + "\1\0m\1\0"s + "1");

    // A page reads the table the module wrote and adds to it, also when it
    // then fails.
    folder.Write("list.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\n"
                             " W ^Log(\"m\") S ^Log(\"p\")=2 W 1/0\n"
                             "</SCRIPT>\n");
    outcome = Zimra({"page", folder.Native("list.zmt")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Division by zero"), std::string::npos) << outcome.err;
    // The entry "m" written by the module is still there and "p" follows it, although the page
    // failed after setting it.
    EXPECT_EQ(folder.Read("Log.^"), "^zrk\0\0\0\0\0"s + "\1\0m\1\0"s + "1" + "\1\0p\1\0"s + "2");
    EXPECT_TRUE(folder.Exists("Log.^.bak"));
}

TEST_F(HeadlessFilesTest, InterruptStopsAnEndlessModuleOrPage) {
    // The module writes a number every 100000 rounds while the page loops silently, so the
    // interrupt is tried with and without output.
    folder.Write("loop.rm", "S N=0\r\nL: S N=N+1 W:N#100000=0 N,! G L\r\n");
    folder.Write("loop.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\nF  S X=1\n</SCRIPT>\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"run", "-f", folder.Native("loop.rm")},
          std::vector<std::string>{"page", folder.Native("loop.zmt")}}) {
        ZimraProcess process(arguments);
        // Gives the program time to install its handler; a signal that came earlier would end it
        // by the default action, without the message.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(process.Pid(), SIGINT);
        const Outcome outcome = process.Finish();
        // 130 is the shell's convention for a program ended by SIGINT: 128 + 2.
        EXPECT_EQ(outcome.status, 130) << arguments[1] << outcome.err;
        EXPECT_NE(outcome.err.find("Cancelled by the user"), std::string::npos) << outcome.err;
    }
}

TEST_F(HeadlessFilesTest, InterruptEndsAWaitForAPipe) {
    // Read from a pipe that nobody writes to: only Ctrl+C ends the wait.
    ASSERT_EQ(mkfifo(folder.Native("pipe").c_str(), 0600), 0);
    ZimraProcess process({"run", "O \"pipe\":\"F\":\"R\":\"RW\" U \"F\":\"R\" R X"}, {},
                         folder.Native());
    // Once the pipe is open, the handler is in place and the read is near.
    const std::filesystem::path pipe = std::filesystem::canonical(folder.Native("pipe"));
    const std::string descriptors = "/proc/" + std::to_string(process.Pid()) + "/fd";
    bool opened = false;
    // Looks through the open descriptors up to 1000 times, 10 ms apart, so for about ten seconds.
    for (int i = 0; i < 1000 && !opened; ++i) {
        // A descriptor may close between listing and reading; the error code then leaves an empty
        // path, which matches nothing, where an exception would end the test.
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(descriptors, error))
            opened = opened || std::filesystem::read_symlink(fd.path(), error) == pipe;
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(opened);
    // The open comes before the read, so a short pause lets the program reach the wait that is to
    // be interrupted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(process.Pid(), SIGINT);
    ASSERT_TRUE(process.WaitForError("Interrupted system call", 10000)) << process.Error();
    EXPECT_EQ(process.Finish().status, 130);
}

TEST_F(HeadlessFilesTest, MacroCodeCannotNameAFileWithByteZero) {
    // The system would create "a" for the name "a\0x".
    const Outcome run = Zimra({"run", "O \"a\"_$C(0)_\"x\":\"F\":\"W\" U \"F\":\"W\" W 1 C \"F\""},
                              {}, folder.Native());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("NUL byte (123)"), std::string::npos) << run.err;
    // A name cut off at the zero byte would have left this file behind.
    EXPECT_FALSE(folder.Exists("a"));
}

} // namespace
