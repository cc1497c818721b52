/*
 * Checks how a command line is split into arguments and how child processes are started, waited
 * for and reported on. The process tests run real commands; where the output matters it goes to a
 * scratch file that is read once Wait has returned. Start comes first, then Wait or TryWait hands
 * back the exit code through its argument.
 */
#include "platform/Process.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace platform;

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

TEST(SplitCommandLineTest, QuotesGroupAndTripleQuotesAreLiteral) {
    // Quotes may open and close inside a word, so a"b c"d is the single argument ab cd. An empty
    // pair yields no argument, three quotes in a row give one literal quote, and an unclosed quote
    // runs to the end. Single quotes and backslashes are ordinary characters.
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a   b ", {"prog", "a", "b"}},
        {"prog\ta\nb", {"prog", "a", "b"}},
        {"\"/opt/my tools/run\" x", {"/opt/my tools/run", "x"}},
        {"prog \"a b\"c d", {"prog", "a bc", "d"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\"", {"prog"}},
        {"prog \"\"\"quoted\"\"\"", {"prog", "\"quoted\""}},
        {"prog \"unterminated arg", {"prog", "unterminated arg"}},
        {"prog 'single quotes' stay", {"prog", "'single", "quotes'", "stay"}},
        {"prog a\\ b", {"prog", "a\\", "b"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

class ProcessTest : public ::testing::Test {
protected:
    ScratchFolder temp;
};

TEST_F(ProcessTest, ExitCodesComeBack) {
    Process p;
    ASSERT_TRUE(p.Start({"/bin/sh", "-c", "exit 7"}));
    int code = -1;
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(p.IsStarted());

    // The same object is started again after its wait. The shell kills itself here, and an end by
    // signal is reported as 128 plus the signal's number, 143 for SIGTERM.
    ASSERT_TRUE(p.Start({"sh", "-c", "kill -TERM $$"}));
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(code, 128 + SIGTERM);
}

TEST_F(ProcessTest, RunsInTheGivenFolderAndCapturesOutput) {
    temp.Write("sub/marker", "");
    ProcessOptions options;
    options.folder = temp.ProgramPath("SUB"); // found without regard to case
    options.outputFile = temp.ProgramPath("out.txt");
    Process p;
    ASSERT_TRUE(p.Start({"/bin/sh", "-c", "ls; echo oops >&2"}, options));
    int code = -1;
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(code, 0);
    // The text sent to standard error is not in the file, and out.txt lies outside sub, so ls does
    // not list it.
    EXPECT_EQ(temp.Read("out.txt"), "marker\n");
}

TEST_F(ProcessTest, StartsInTheProgramsCurrentFolder) {
    temp.Write("here/file", "");
    const LString saved = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(temp.ProgramPath("here")));
    ProcessOptions options;
    options.outputFile = temp.ProgramPath("out.txt");
    Process p;
    ASSERT_TRUE(p.Start({"ls"}, options));
    // The child took over the current folder when it started, so the program can go back without
    // waiting for ls.
    SetCurrentFolder(saved);
    int code = -1;
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(temp.Read("out.txt"), "file\n");
}

TEST_F(ProcessTest, MissingProgramsAndFoldersFailToStart) {
    Process p;
    EXPECT_FALSE(p.Start({"/nonexistent/program"}));
    // A path whose folder is missing and a bare name that is found nowhere give different errors.
    EXPECT_EQ(LastError(), ErrorPathNotFound);
    EXPECT_FALSE(p.Start({"zimra-no-such-program-anywhere"}));
    EXPECT_EQ(LastError(), ErrorFileNotFound);
    EXPECT_FALSE(p.Start({}));
    ProcessOptions options;
    options.folder = temp.ProgramPath("missing");
    EXPECT_FALSE(p.Start({"/bin/true"}, options));
    EXPECT_FALSE(p.IsStarted());
    int code;
    // A failed start leaves nothing to wait for, so Wait must fail rather than block.
    EXPECT_FALSE(p.Wait(code));
}

TEST_F(ProcessTest, WaitingCallsThePollWhileTheProcessRuns) {
    Process p;
    ASSERT_TRUE(p.Start({"/bin/sh", "-c", "sleep 0.2; exit 3"}));
    int polls = 0;
    int code = -1;
    ASSERT_TRUE(p.Wait(code, [&] { ++polls; }));
    EXPECT_EQ(code, 3);
    EXPECT_GE(polls, 2);
}

TEST_F(ProcessTest, TryWaitTellsWhetherItEnded) {
    Process p;
    // With exec, sleep replaces the shell and keeps its process id, so the kill below reaches
    // sleep itself and leaves no orphan.
    ASSERT_TRUE(p.Start({"/bin/sh", "-c", "exec sleep 30"}));
    int code = -1;
    EXPECT_FALSE(p.TryWait(code));
    EXPECT_TRUE(p.IsStarted());
    ::kill(p.Pid(), SIGKILL);
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(code, 128 + SIGKILL);
}

TEST_F(ProcessTest, DetachedProcessesRunOn) {
    const std::string marker = temp.Native("done");
    {
        Process p;
        // The argument after the script becomes $0, so the path needs no quoting inside the
        // script's text.
        ASSERT_TRUE(p.Start({"/bin/sh", "-c", "sleep 0.1; touch \"$0\"", marker}));
    } // destroyed while running
    // Waits at most 200 times 10 ms, two seconds for a child that needs about a tenth of one.
    for (int i = 0; i < 200 && !temp.Exists("done"); ++i)
        ::usleep(10000);
    EXPECT_TRUE(temp.Exists("done"));
}

} // namespace
