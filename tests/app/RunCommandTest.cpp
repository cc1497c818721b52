// The zimra executable's `run` sub-command, run as a separate process.

#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the line in a scratch folder of its own: a line may write tables.
Outcome RunLine(const std::string& line) {
    ScratchFolder folder;
    return Zimra({"run", line}, {}, folder.Native());
}

TEST(RunCommandTest, StandardOutputGetsExactlyWhatTheConsoleReceives) {
    const struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"W 1+2,!", "3\n"},
        {"W \"a\",!,\"b\"", "a\nb"},
        {"W \"a\rb\"", "a\nb"},
        {"S A=6 W A*7", "42"},
        {"", ""},
        {"Q 5", ""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunLine(c.line);
        EXPECT_EQ(outcome.status, 0) << c.line << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.line;
        EXPECT_EQ(outcome.err, "") << c.line;
    }
}

TEST(RunCommandTest, TextIsConvertedToTheTerminalsUtf8AndBack) {
    const Outcome outcome = RunLine("W \"Привет, мир\",!");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Привет, мир\n");
}

TEST(RunCommandTest, AnEngineErrorShowsColumnMessageLineAndCarets) {
    const struct {
        const char* line;
        const char* out;
        const char* err;
    } cases[] = {
        {"W 1/0", "", "5: Division by zero\nW 1/0\n    ^\n"},
        {"W \"x\",X", "x", "7: Undefined variable\nW \"x\",X\n      ^\n"},
        {"W \"abc", "", "3: Syntax error\nW \"abc\n  ^^^^\n"},
        {"W 1+", "", "5: Syntax error\nW 1+\n    ^\n"},
        {"W\t1", "", "1: Syntax error\nW\t1\n^^\n"},
        {"W 1 \tW", "1", "5: Syntax error\nW 1 \tW\n    ^^\n"},
        {"D A", "", "3: Label not found\nD A\n  ^\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunLine(c.line);
        EXPECT_EQ(outcome.status, 1) << c.line;
        EXPECT_EQ(outcome.out, c.out) << c.line;
        EXPECT_EQ(outcome.err, c.err) << c.line;
    }
}

TEST(RunCommandTest, BadUsageExitsWithTwo) {
    EXPECT_EQ(Zimra({"run"}).status, 2);
    EXPECT_EQ(Zimra({"run", "W 1", "W 2"}).status, 2);
    EXPECT_EQ(Zimra({"--no-such-option"}).status, 2);
    // Asked for, the usage goes to standard output and is no error.
    const Outcome help = Zimra({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: zimra make", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

TEST(RunCommandTest, AnyBytesGiveAnEngineErrorOrRunThrough) {
    for (const std::string& line :
         {std::string("\xff\xfe\x01"), std::string("W \"\xc3\""),
          std::string("W ") + std::string(100000, '('),
          std::string("W ") + std::string(100000, '@') + "A", std::string("S ^T=1")}) {
        const Outcome outcome = RunLine(line);
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status;
        if (outcome.status == 1) {
            EXPECT_NE(outcome.err.find(": "), std::string::npos) << outcome.err.substr(0, 200);
        }
    }
}

TEST(RunCommandTest, InterruptStopsTheRunWithExitCode130) {
    // The output is far larger than a pipe holds, so the program blocks in
    // a write until the test reads; the interrupt comes while it waits.
    const std::string line = "S A=\"" + std::string(1000, 'x') +
                             "\" S A=A_A_A_A_A_A_A_A,A=A_A_A_A_A_A_A_A W A,A,A,A W 1";
    ZimraProcess process({"run", line});
    ASSERT_TRUE(process.WaitForOutput(20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(process.Pid(), SIGINT);
    const Outcome outcome = process.Finish();
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_NE(outcome.err.find("Cancelled by the user"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("1"), std::string::npos);
}

} // namespace

namespace {

// The new-document modules of the library, run without the window.
TEST(RunCommandTest, TheNewDocumentModulesWriteTheirSkeletons) {
    const std::string lib = std::string(ZIMRA_BIN_DIR) + "/LIB/";
    Outcome page = Zimra({"run", "-f", lib + "%NewHTML.rm", "Sample"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out, "<!DOCTYPE HTML>\n<html>\n<head>\n"
                        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                        "<title>New page</title>\n</head>\n<body>\n\n</body>\n</html>\n");
    Outcome sheet = Zimra({"run", "-f", lib + "%NewCSS.rm", "Sample"});
    EXPECT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_EQ(sheet.out.rfind("@charset \"utf-8\";\n\nbody {\n", 0), 0u) << sheet.out;
    EXPECT_NE(sheet.out.find("}\n"), std::string::npos);
    // From its start the page module asks the wizard, which a run without
    // the window does not have: the result is empty and nothing is written.
    Outcome asked = Zimra({"run", "-f", lib + "%NewHTML.rm"});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.out, "");
}

} // namespace
