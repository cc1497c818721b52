// The zimra executable's `run` sub-command, run as a separate process.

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

struct Outcome {
    int status = -1; // exit code, or 128 + signal
    std::string out;
    std::string err;
};

// A started `zimra` with pipes on its standard output and error.
class Process {
public:
    explicit Process(const std::vector<std::string>& arguments) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe");
        FPid = fork();
        if (FPid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            const int devNull = ::open("/dev/null", O_RDONLY);
            dup2(devNull, 0);
            std::vector<char*> argv;
            static std::string program = std::string(ZIMRA_BIN_DIR) + "/zimra";
            argv.push_back(program.data());
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        FOut = out[0];
        FErr = err[0];
    }
    ~Process() {
        if (FOut >= 0)
            close(FOut);
        if (FErr >= 0)
            close(FErr);
        if (FPid > 0 && !FReaped) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return FPid; }

    // Waits until standard output has bytes to read.
    bool WaitForOutput(int milliseconds) {
        pollfd p{FOut, POLLIN, 0};
        return poll(&p, 1, milliseconds) == 1;
    }

    // Reads both pipes to their end and reaps the process.
    Outcome Finish() {
        Outcome outcome;
        pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, 20000) <= 0)
                break;
            for (pollfd& p : fds) {
                if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[65536];
                const ssize_t n = read(p.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(p.fd);
                    (p.fd == FOut ? FOut : FErr) = -1;
                    p.fd = -1;
                    --open;
                } else {
                    (p.fd == FOut ? outcome.out : outcome.err).append(buffer, n);
                }
            }
        }
        int status = 0;
        waitpid(FPid, &status, 0);
        FReaped = true;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return outcome;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    int FErr = -1;
    bool FReaped = false;
};

Outcome Zimra(const std::vector<std::string>& arguments) {
    Process process(arguments);
    return process.Finish();
}

Outcome RunLine(const std::string& line) {
    return Zimra({"run", line});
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
}

TEST(RunCommandTest, AnyBytesGiveAnEngineErrorOrRunThrough) {
    for (const std::string& line : {std::string("\xff\xfe\x01"), std::string("W \"\xc3\""),
                                    std::string("W ") + std::string(100000, '('), std::string("W ") +
                                    std::string(100000, '@') + "A", std::string("S ^T=1")}) {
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
    Process process({"run", line});
    ASSERT_TRUE(process.WaitForOutput(20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(process.Pid(), SIGINT);
    const Outcome outcome = process.Finish();
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_NE(outcome.err.find("Cancelled by the user"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("1"), std::string::npos);
}

} // namespace
