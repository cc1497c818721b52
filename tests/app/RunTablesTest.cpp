// Table files written by `zimra run`, run as a separate process in a
// scratch folder (the project folder of a run without a project).

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs `zimra run LINE` with `folder` as working folder; standard error is
// dropped.
Outcome RunIn(const std::string& folder, const std::string& line) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const std::string program = std::string(ZIMRA_BIN_DIR) + "/zimra";
        execl(program.c_str(), program.c_str(), "run", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        outcome.out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(RunTables, ARunSavesItsTablesAndTheNextRunReadsThem) {
    ScratchFolder folder;
    EXPECT_EQ(RunIn(folder.Native(), "S ^Notes(\"a\")=1,^Notes(\"b\")=\"two\"").status, 0);
    EXPECT_EQ(folder.Read("Notes.^"), "^zrk\0\0\0\0\0"s + "\1\0a\1\0"s + "1" + "\1\0b\3\0two"s);
    const Outcome read = RunIn(folder.Native(), "W ^notes(\"b\"),$O(^NOTES(\"a\"))");
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "twob");
    EXPECT_FALSE(folder.Exists("Notes.^.bak"));
}

TEST(RunTables, ChangesBeforeAnErrorAreKept) {
    ScratchFolder folder;
    EXPECT_EQ(RunIn(folder.Native(), "S ^T(1)=1 W 1/0").status, 1);
    EXPECT_EQ(folder.Read("T.^"), "^zrk\0\0\0\0\0"s + "\1\0"
                                                      "1\1\0"
                                                      "1"s);
}

TEST(RunTables, ADamagedTableIsAnErrorAndStaysAsItWas) {
    ScratchFolder folder;
    folder.Write("T.^", "^zrk\0\1\0\0\0"s);
    EXPECT_EQ(RunIn(folder.Native(), "S ^T(1)=1").status, 1);
    EXPECT_EQ(folder.Read("T.^"), "^zrk\0\1\0\0\0"s);
}

} // namespace
