// Deep calls and expressions in the zimra executable under several stack
// limits: the program chooses its stack, so deep code runs whatever the limit
// says where the limit can be raised, and the nesting error comes, placed,
// before the stack runs out where it cannot.

#include "engine/Limits.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const TooDeep = "Nesting too deep";

// Frames are larger under AddressSanitizer, and the engine keeps its stack
// small enough for it to unwind, so its limits are lower there.
#if defined(ZIMRA_STACK_SANITIZED)
constexpr int Deep = 2000;
#else
constexpr int Deep = 10000;
#endif

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

struct Limit {
    const char* shell; // run before zimra starts
    bool raisable;     // the hard limit lets the program take its stack
};

const Limit limits[] = {
    {"true", true},           {"ulimit -Ss 512", true},  {"ulimit -s unlimited", true},
    {"ulimit -s 512", false}, {"ulimit -s 8192", false},
};

// The error output begins "m.rm:LINE:COLUMN: " and the nesting error's text.
bool PlacedTooDeep(const std::string& err, int line) {
    const std::string start = "m.rm:" + std::to_string(line) + ":";
    if (err.compare(0, start.size(), start) != 0)
        return false;
    size_t at = start.size();
    const size_t digits = at;
    while (at < err.size() && err[at] >= '0' && err[at] <= '9')
        ++at;
    return at > digits && err.compare(at, 2, ": ") == 0 &&
           err.compare(at + 2, std::strlen(TooDeep), TooDeep) == 0;
}

class DeepNestingTest : public ::testing::Test {
protected:
    // Runs label B of a module holding `lines`.
    Outcome RunModule(const std::vector<std::string>& lines, const Limit& limit) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        FFolder.Write("m.rm", text);
        return Zimra({"run", "-f", "m.rm", "B"}, {}, FFolder.Native(), limit.shell);
    }
    // Exit 1 with the nesting error placed on line `line` of the module.
    static void ExpectPlacedTooDeep(const Outcome& outcome, int line, const std::string& what) {
        EXPECT_EQ(outcome.status, 1) << what;
        EXPECT_TRUE(PlacedTooDeep(outcome.err, line)) << what << "\n" << outcome.err.substr(0, 300);
    }

    ScratchFolder FFolder;
};

TEST_F(DeepNestingTest, DeepLevelsRunWhereverTheStackCanBeRaised) {
    const std::string deep = std::to_string(Deep);
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string out;
        int errorLine; // where the nesting error is placed when the stack is small
    } cases[] = {
        {"~ calls", {"A(N): Q:N=0 0 Q 1+~A(N-1)", "B: W ~A(" + deep + ")"}, deep, 1},
        {"D calls", {"B: S N=0 D C W N", "C: S N=N+1 D:N<" + deep + " C"}, deep, 2},
        {"parentheses", {"B: W " + Repeat("(", Deep) + "1" + Repeat(")", Deep)}, "1", 1},
        {"unary minus", {"B: W " + Repeat("-", Deep) + "1"}, "1", 1},
        {"subscripts", {"B: S X(1)=1 W " + Repeat("X(", Deep) + "1" + Repeat(")", Deep)}, "1", 1},
        {"~ calls inside a parenthesis",
         {"A(N): Q:N=0 0 Q (1+~A(N-1))", "B: W ~A(" + deep + ")"},
         deep,
         1},
    };
    for (const Limit& limit : limits) {
        for (const auto& c : cases) {
            const std::string what = std::string(limit.shell) + ": " + c.what;
            const Outcome outcome = RunModule(c.lines, limit);
            if (limit.raisable) {
                EXPECT_EQ(outcome.status, 0) << what << "\n" << outcome.err.substr(0, 300);
                EXPECT_EQ(outcome.out, c.out) << what;
            } else {
                ExpectPlacedTooDeep(outcome, c.errorLine, what);
            }
        }
    }
}

TEST_F(DeepNestingTest, EndlessNestingEndsWithThePlacedErrorUnderEveryLimit) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"~ recursion", {"B: Q ~B"}},
        {"D recursion", {"B: D B"}},
        {"F bodies", {"B: F I=1:1:1 D B"}},
        {"~ inside 999 parentheses", {"B: Q " + Repeat("(", 999) + "~B" + Repeat(")", 999)}},
        {"200,000 parentheses", {"B: W " + Repeat("(", 200000) + "1" + Repeat(")", 200000)}},
        {"200,000 unary operators", {"B: W " + Repeat("'", 200000) + "1"}},
    };
    for (const Limit& limit : limits)
        for (const auto& c : cases)
            ExpectPlacedTooDeep(RunModule(c.lines, limit), 1,
                                std::string(limit.shell) + ": " + c.what);
}

TEST_F(DeepNestingTest, ProgramsStartedByTheEngineGetTheEnvironmentUnchanged) {
    FFolder.Write("m.rm", "B: S X=$ZE(\"sh -c \"\"env >env.txt\"\"\",1) W X\n");
    const Outcome outcome =
        Zimra({"run", "-f", "m.rm", "B"}, {"ZIMRA_TEST_MARK=kept"}, FFolder.Native());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "0");
    const std::string environment = "\n" + FFolder.Read("env.txt");
    EXPECT_NE(environment.find("\nZIMRA_TEST_MARK=kept\n"), std::string::npos);
    EXPECT_EQ(environment.find("\nZIMRA_STACK"), std::string::npos) << environment;
}

} // namespace
