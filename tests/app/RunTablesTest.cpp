// Table files written by `zimra run`, run as a separate process in a
// scratch folder (the project folder of a run without a project).

#include "platform/FileLock.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Runs `zimra run LINE` with `folder` as working folder.
Outcome RunIn(const std::string& folder, const std::string& line) {
    return Zimra({"run", line}, {}, folder);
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

// Every run sets its own node of one table, all at the same time.
TEST(RunTables, ConcurrentRunsOnOneTableKeepEveryNode) {
    ScratchFolder folder;
    std::vector<std::unique_ptr<ZimraProcess>> runs;
    std::string expected;
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        runs.push_back(
            std::make_unique<ZimraProcess>(std::vector<std::string>{"run", "S ^T(" + n + ")=" + n},
                                           std::vector<std::string>{}, folder.Native()));
        expected += n + ",";
    }
    for (const auto& run : runs) {
        const Outcome outcome = run->Finish();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    const Outcome read = RunIn(folder.Native(), "F i=1:1:20 W ^T(i),\",\"");
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, expected);
}

TEST(RunTables, TwoLargeConcurrentRunsBothKeepTheirNodes) {
    ScratchFolder folder;
    ZimraProcess first({"run", "F i=1:1:50000 S ^T(1,i)=i"}, {}, folder.Native());
    ZimraProcess second({"run", "F i=1:1:50000 S ^T(2,i)=i"}, {}, folder.Native());
    EXPECT_EQ(first.Finish().status, 0);
    EXPECT_EQ(second.Finish().status, 0);
    // A missing node is error 3; a wrong value is written out.
    const Outcome read =
        RunIn(folder.Native(), "F j=1:1:2 F i=1:1:50000 W:^T(j,i)'=i \"bad \",j,\" \",i,!");
    EXPECT_EQ(read.status, 0) << read.err.substr(0, 200);
    EXPECT_EQ(read.out, "");
}

// Reading a table takes no lock: a save in progress (here the test holds
// its lock) does not hold up a run that only reads.
TEST(RunTables, AReadDoesNotWaitForASaveInProgress) {
    ScratchFolder folder;
    ASSERT_EQ(RunIn(folder.Native(), "S ^T(1)=\"saved\"").status, 0);
    platform::ReplaceLock saving;
    ASSERT_TRUE(saving.Acquire(folder.ProgramPath("T.^")));
    const Outcome read = RunIn(folder.Native(), "W ^T(1)");
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "saved");
}

// A run that sets its nodes, then waits until the test lets it end: it
// makes the file "held" and waits for the file "go" in its folder.
class HeldRun {
public:
    HeldRun(const ScratchFolder& folder, const std::string& line)
        : FFolder(folder),
          FProcess({"run", line + " S x=$ZE(\"/bin/sh -c \"\"touch '" + folder.Native("held") +
                               "'; until [ -e '" + folder.Native("go") +
                               "' ]; do sleep 0.01; done\"\"\",1)"},
                   {}, folder.Native()) {}

    // True once the run holds (its nodes are set, nothing is saved yet).
    bool WaitUntilHeld() {
        for (int i = 0; i < 3000 && !FFolder.Exists("held"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return FFolder.Exists("held");
    }
    Outcome Finish() {
        FFolder.Write("go", "");
        const Outcome outcome = FProcess.Finish();
        std::filesystem::remove(FFolder.Native("held"));
        std::filesystem::remove(FFolder.Native("go"));
        return outcome;
    }

private:
    const ScratchFolder& FFolder;
    ZimraProcess FProcess;
};

// The held run loaded the table before the other run saved, and saves after
// it: its save keeps what the other one saved. The same node ends with the
// later save's value; a kill removes the nodes under it that the other run
// saved meanwhile, but not what the other run saves later.
TEST(RunTables, ARunSavingAfterAnotherKeepsWhatTheOtherSaved) {
    const struct {
        const char* held;
        const char* other;
        const char* contents;
    } cases[] = {
        {"S ^T(\"a\")=\"held\"", "S ^T(\"b\")=\"other\"", "a=held;b=other;k,1=k1;z=z;"},
        {"S ^T(\"z\")=\"held\"", "S ^T(\"z\")=\"other\"", "k,1=k1;z=held;"},
        {"K ^T(\"k\")", "S ^T(\"k\",2)=\"other\"", "z=z;"},
        {"S ^T(\"k\",3)=\"held\"", "K ^T(\"k\")", "k,3=held;z=z;"},
    };
    // Lists the table as "subscripts=value;".
    const std::string list =
        "S k=\"\" F  S k=$O(^T(k)) Q:k=\"\"  W:$D(^T(k))>9 k,\"=\",^T(k),\";\" "
        "S l=\"\" F  S l=$O(^T(k,l)) Q:l=\"\"  W k,\",\",l,\"=\",^T(k,l),\";\"";
    for (const auto& c : cases) {
        ScratchFolder folder;
        ASSERT_EQ(RunIn(folder.Native(), "S ^T(\"k\",1)=\"k1\",^T(\"z\")=\"z\"").status, 0);
        HeldRun held(folder, c.held);
        ASSERT_TRUE(held.WaitUntilHeld()) << c.held;
        const Outcome other = RunIn(folder.Native(), c.other);
        EXPECT_EQ(other.status, 0) << other.err;
        const Outcome done = held.Finish();
        EXPECT_EQ(done.status, 0) << done.err;
        const Outcome read = RunIn(folder.Native(), list);
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, c.contents) << c.held << " / " << c.other;
    }
}

// SIGTERM and SIGHUP end a run as Ctrl+C does: it stops at the next poll,
// its tables are saved, and the exit code is 128 + the signal.
TEST(RunTables, TerminationSignalsStopTheRunAndKeepItsTables) {
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
    for (const auto& [signal, code] : cases) {
        ScratchFolder folder;
        // The read flushes standard output, so "looping" shows when the node is set.
        ZimraProcess run({"run", "S ^T(1)=\"kept?\" W \"looping\" R x F  S x=1"}, {},
                         folder.Native());
        ASSERT_TRUE(run.WaitForOutput(20000)) << signal;
        kill(run.Pid(), signal);
        const Outcome outcome = run.Finish();
        EXPECT_EQ(outcome.status, code) << signal << outcome.err;
        EXPECT_EQ(folder.Read("T.^"), "^zrk\0\0\0\0\0"s + "\1\0"
                                                          "1\5\0kept?"s)
            << signal;
        EXPECT_EQ(folder.List(), std::vector<std::string>{"T.^"}) << signal;
    }
}

} // namespace
