// Table files written by `zimra run`, run as a separate process in a
// scratch folder (the project folder of a run without a project).

#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace
