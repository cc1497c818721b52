// The zimra executable's `verify` sub-command, run as a separate process.
#include "tests/support/ScratchFolder.h"
#include "tests/support/TerminalProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Inside this namespace the name hides the global Outcome of the process helpers. The two are
// separate types, so the test that calls ZimraOnTerminal takes its result with auto.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with the arguments (no quoting needed) in `folder`.
Outcome RunZimra(const ScratchFolder& scratch, const std::string& program,
                 const std::string& arguments, const std::string& folder = "site") {
    // The shell splits `arguments` at blanks, while the paths stand in single quotes and so must
    // not contain one. Both output files lie in the scratch root, outside the site the program
    // works on.
    const std::string command = "cd '" + scratch.Native(folder) + "' && '" + program + "' " +
                                arguments + " >'" + scratch.Native("out.txt") + "' 2>'" +
                                scratch.Native("err.txt") + "' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // std::system returns a wait status, not an exit code, so it has to be decoded before a test
    // can compare it with 0, 1 or 2.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.out = scratch.Read("out.txt");
    outcome.err = scratch.Read("err.txt");
    return outcome;
}

// Hides the global function Zimra in this namespace; here the name is the path of the built
// program.
const std::string Zimra = std::string(ZIMRA_BIN_DIR) + "/zimra";

class VerifyCommandTest : public ::testing::Test {
protected:
    // The settings follow directly after `entries`, so each entry, the last one included, must end
    // with its own line break. The .keep file is there to make the destination folder exist.
    void WriteProject(const std::string& entries) {
        scratch.Write("site/site.zmp", entries + "*DST=out\r\n*SaveStyle=0\r\n");
        scratch.Write("site/out/.keep", "");
    }
    // A program folder of its own: the executable and the given data files.
    std::string ProgramCopy(bool withRules, const std::string& rules = std::string()) {
        namespace fs = std::filesystem;
        // The program takes its link rules from the folder it lies in. A test that wants them
        // absent or different therefore runs a copy instead of changing the build folder that all
        // tests share.
        fs::create_directories(scratch.Native("bin"));
        for (const char* name : {"zimra", "ZIMRA.cfg", "english.mes"})
            fs::copy_file(std::string(ZIMRA_BIN_DIR) + "/" + name,
                          scratch.Native(std::string("bin/") + name));
        if (withRules)
            scratch.Write("bin/verify.cfg", rules);
        return scratch.Native("bin/zimra");
    }

    // Each test has its own scratch folder, with the project in site/ and the copied program, if
    // there is one, in bin/.
    ScratchFolder scratch;
};

TEST_F(VerifyCommandTest, FindingsArePrintedLikeCompilerMessagesAndExitWithOne) {
    scratch.Write("site/index.html", "<html>\r\n<body>\r\n  <a href=\"pages/a.html\">a</a>\r\n"
                                     "<img src=\"logo.gif\"> <a href=\"a.html#nope\">n</a>\r\n");
    scratch.Write("site/pages/a.html", "<a name=\"top\"></a><a href=\"../index.html\">up</a>");
    scratch.Write("site/logo.gif", "GIF89a");
    scratch.Write("site/unused.css", "p {}");
    WriteProject("index.html*index.html**0\r\npages\\a.html*a.html**0\r\n"
                 "logo.gif*logo.gif**0\r\nunused.css*unused.css**0\r\n");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify site.zmp");
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // Positions count from one here: the link on the third line has two blanks and "<a " before
    // it, so it is reported as 3:6. A link whose anchor is missing still references its file,
    // which is why a.html is not among the unreferenced ones.
    EXPECT_EQ(outcome.out,
              "index.html:3:6: The project does not produce the file of the link \"pages/a.html\"\n"
              "index.html:4:25: The anchor of the link \"a.html#nope\" does not exist, or the "
              "link is empty\n"
              // The page's output is a.html: "../" leaves the destination folder.
              "pages/a.html:1:22: The project does not produce the file of the link "
              "\"../index.html\"\n"
              "No checked link points to index.html (index.html)\n"
              "No checked link points to unused.css (unused.css)\n");
    // The progress lines and the summary go to standard error, so standard output holds nothing
    // but findings.
    EXPECT_NE(outcome.err.find("Checking index.html\n"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Checking pages/a.html\n"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("3 link problem(s) in 2 checked page(s), 2 produced file(s)"),
              std::string::npos)
        << outcome.err;
}

TEST_F(VerifyCommandTest, PathsAreRelativeToTheFolderTheCommandStartsIn) {
    scratch.Write("site/index.html", "<a href=\"gone.html\">x</a>");
    WriteProject("index.html*index.html**0\r\n");
    // Started one folder higher, the program puts site/ before the page's path in the link
    // finding. The names in the line about unreferenced files stay as the project gives them.
    const Outcome outcome = RunZimra(scratch, Zimra, "verify --quiet site/site.zmp", ".");
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "site/index.html:1:4: The project does not produce the file of the "
                           "link \"gone.html\"\n"
                           "No checked link points to index.html (index.html)\n");
    EXPECT_EQ(outcome.err.find("Checking"), std::string::npos) << outcome.err;
}

TEST_F(VerifyCommandTest, ASiteWithoutFindingsExitsWithZero) {
    // The link to itself keeps the page from being unreferenced, and the https link is not looked
    // up among the produced files.
    scratch.Write("site/index.html",
                  "<a href=\"index.html\">me</a> <a href=\"https://x.org\">x</a>");
    WriteProject("index.html*index.html**0\r\n");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify site.zmp");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

TEST_F(VerifyCommandTest, AnUnreferencedFileIsAFinding) {
    scratch.Write("site/index.html",
                  "<a href=\"index.html\">me</a> <a href=\"https://x.org\">x</a>");
    scratch.Write("site/extra.txt", "not linked");
    WriteProject("index.html*index.html**0\r\nextra.txt*extra.txt**0\r\n");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify site.zmp");
    // An unreferenced file alone is enough for exit code 1, even with no link problems. The last
    // number in the summary counts these files, not all that the project produces.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "No checked link points to extra.txt (extra.txt)\n");
    EXPECT_NE(outcome.err.find("0 link problem(s) in 1 checked page(s), 1 produced file(s)"),
              std::string::npos)
        << outcome.err;
}

TEST_F(VerifyCommandTest, QuietLeavesTheFindingsAndTheErrorsOnly) {
    scratch.Write("site/index.html", "<a href=\"gone.html\">x</a>");
    WriteProject("index.html*index.html**0\r\n");
    const std::string findings = "index.html:1:4: The project does not produce the file of the "
                                 "link \"gone.html\"\n"
                                 "No checked link points to index.html (index.html)\n";
    const Outcome quiet = RunZimra(scratch, Zimra, "verify -q site.zmp");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, findings);
    EXPECT_EQ(quiet.err, "");
    const Outcome verbose = RunZimra(scratch, Zimra, "verify --verbose site.zmp");
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.out, findings);
    // --verbose must print the same as no option at all, so its output is compared with that of a
    // plain run.
    EXPECT_EQ(verbose.err, RunZimra(scratch, Zimra, "verify site.zmp").err);
    // Asked for, the findings are coloured as compiler messages also in a file.
    const Outcome coloured = RunZimra(scratch, Zimra, "verify --color=always site.zmp");
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix: bold on, the position, bold off.
    EXPECT_EQ(coloured.out.rfind("\x1b[1mindex.html:1:4:\x1b[m The project", 0), 0u)
        << coloured.out;
}

TEST_F(VerifyCommandTest, OnATerminalAStatusLineStandsForTheCheckedPages) {
    scratch.Write("site/index.html", "<a href=\"gone.html\">x</a>");
    scratch.Write("site/b.html", "<a href=\"index.html\">x</a>");
    WriteProject("index.html*index.html**0\r\nb.html*b.html**0\r\n");
    // The given variables stand before the inherited ones, so a lookup that takes the first match
    // doesn't see a TERM or NO_COLOR set around the tests.
    const auto outcome = ZimraOnTerminal({"verify", "site.zmp"}, {"TERM=xterm", "NO_COLOR="},
                                         scratch.Native("site"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "index.html:1:4: The project does not produce the file of the link "
                           "\"gone.html\"\n"
                           "No checked link points to b.html (b.html)\n");
    // The carriage return and "\x1b[K" go back to the start of the line and clear it, so each
    // status replaces the one before, and the summary replaces the last.
    EXPECT_NE(outcome.err.find("\r\x1b[K[0/2] 0:0"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Checking"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("\r\x1b[K1 link problem(s) in 2 checked page(s)"), std::string::npos)
        << outcome.err;
}

TEST_F(VerifyCommandTest, BadUsageExitsWithTwo) {
    // The file only makes the site folder exist, since RunZimra changes into it first.
    scratch.Write("site/.keep", "");
    // No project, two projects and an option the command refuses. Code 2 sets wrong usage apart
    // from findings and failures, which both give 1.
    for (const char* arguments : {"verify", "verify a.zmp b.zmp", "verify --strict a.zmp"}) {
        const Outcome outcome = RunZimra(scratch, Zimra, arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_NE(outcome.err.find("usage:"), std::string::npos) << arguments;
    }
}

TEST_F(VerifyCommandTest, AMissingProjectIsAClearError) {
    scratch.Write("site/.keep", "");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify none.zmp");
    // Findings also exit with 1, so the "zimra: " message and the empty standard output are what
    // mark this as a failure.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("zimra: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("none.zmp"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

TEST_F(VerifyCommandTest, AnUnreadablePageIsAClearError) {
    // The page is listed in the project but never written.
    WriteProject("lost.html*lost.html**0\r\n");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify site.zmp");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("zimra: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("lost.html"), std::string::npos) << outcome.err;
}

TEST_F(VerifyCommandTest, AMissingRulesFileIsAClearError) {
    scratch.Write("site/index.html", "<a href=\"gone.html\">x</a>");
    WriteProject("index.html*index.html**0\r\n");
    // The project itself is in order and has a broken link, yet nothing is printed on standard
    // output: without rules no page is checked.
    const Outcome outcome = RunZimra(scratch, ProgramCopy(false), "verify site.zmp");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("zimra: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("verify.cfg"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

TEST_F(VerifyCommandTest, AMalformedRulesFileIsAClearError) {
    scratch.Write("site/index.html", "<a href=\"gone.html\">x</a>");
    WriteProject("index.html*index.html**0\r\n");
    const Outcome outcome =
        RunZimra(scratch, ProgramCopy(true, "A HREF\r\nIMG SRC=\r\n"), "verify site.zmp");
    EXPECT_EQ(outcome.status, 1);
    // The message counts lines from one and quotes the refused line. The first rule is valid, so
    // the number shows that the position is tracked.
    EXPECT_NE(outcome.err.find("Line 2 of the link rules file"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("IMG SRC="), std::string::npos) << outcome.err;
}

TEST_F(VerifyCommandTest, AModuleThatCannotBeLoadedIsNamed) {
    // No module file: refused by any module loader.
    scratch.Write("site/index.html", "<a href=\"menu.html\">x</a>");
    // menu.rm is listed without a file, and the run must fail before it prints any finding, though
    // no link points to index.html.
    WriteProject("index.html*index.html**0\r\nmenu.rm*menu.html**0\r\n");
    const Outcome outcome = RunZimra(scratch, Zimra, "verify site.zmp");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("menu"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

} // namespace
