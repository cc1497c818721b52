/*
 * Runs short programs of these commands and compares their output, or the code, column and length
 * of their error. Typed lines go through Run one at a time, and the variables and $T that one
 * leaves are visible to the next. Code of several lines goes through Outcome, where labels and
 * calls can be used and a cancel check can stop a loop that has no end. The table tests also
 * depend on the store that is set in the engine at the time.
 */
#include "EngineFixture.h"
#include "MemoryTables.h"

#include "engine/Limits.h"
#include "engine/TableStore.h"

#include <map>
#include <string>
#include <vector>

// The commands F, I, E, G and K (the file commands O, C, U and R are in
// FileCommandsTest.cpp).
namespace {

struct OutputCase {
    const char* line;
    const char* output;
};

// A line that must fail and the place of its error. Columns count from 0, and a length of 0 marks
// the end of the line, where something is still due.
struct ErrorCase {
    const char* line;
    int code;
    int column;
    int length;
};

class CommandsTest : public EngineTest {
protected:
    // Runs code from its first line; gives the output, then "error N" when it
    // failed.
    std::string Outcome(const std::vector<std::string>& lines,
                        Engine::CancelCheck cancel = nullptr) {
        const auto code = Code(lines);
        // Engine::Run is called directly to pass the cancel check, so output of an earlier run has
        // to be cleared here.
        ui.output.clear();
        try {
            Engine::Run(*code, LString(), {}, std::move(cancel));
            return ui.output;
        } catch (const MError& error) {
            return ui.output + "error " + std::to_string(error.Code);
        }
    }
    // The output of typed lines run one after another.
    std::string Lines(std::initializer_list<const char*> lines) {
        std::string output;
        for (const char* line : lines)
            output += Run(line);
        return output;
    }
};

TEST_F(CommandsTest, ForRunsItsBodyWhileTheEndTestHolds) {
    // The argument gives start, step and end, and the test comes before the body, so 5:1:1 runs
    // nothing. The step is added to whatever the body left in the variable: with S I=I+1 the 1
    // becomes 2, the step makes it 3, which is written, and the next value, 5, fails the test.
    // Strings count by their leading number, so 2x, 1.5 and 4y give 2 and 3.5.
    for (const OutputCase& c : std::initializer_list<OutputCase>{
             {"F I=1:1:3 W I", "123"},
             {"F I=3:-1:1 W I", "321"},
             {"F I=1:2:6 W I", "135"},
             {"F I=5:1:1 W I", ""},
             {"F I=1:-1:5 W I", ""},
             {"F I=1:1:3 W I S I=10", "1"},
             {"F I=1:1:3 W I S I=I+1", "13"},
             {"F I=1:1 W I Q:I=3", "123"},
             {"F I=\"2x\":\"1.5\":\"4y\" W I,\",\"", "2,3.5,"},
             {"F I=1:1:3 F J=1:1:2 W I,J,\",\"", "11,12,21,22,31,32,"},
             {"S N=0 F  S N=N+1 Q:N=4  W N", "123"},
             {"F I=1:1:3 W I W \"-\"", "1-2-3-"},
             {"F I=1:1:2:", "error"},
             {"F A(1)=1:1:2 W A(1)", "12"},
             {"F I=1:1:3", ""},
         }) {
        std::string output;
        try {
            output = Run(c.line);
        } catch (const MError&) {
            output = "error";
        }
        EXPECT_EQ(output, c.output) << c.line;
    }
}

TEST_F(CommandsTest, ForLeavesTheVariableAtTheFirstValueThatFailedTheTest) {
    EXPECT_EQ(Lines({"F I=1:1:3 W I", "W \"/\",I"}), "123/4");
    EXPECT_EQ(Lines({"F I=3:-1:1 W I", "W \"/\",I"}), "321/0");
    // The step is added to the 10 set by the body, and 11 fails the test.
    EXPECT_EQ(Lines({"F I=1:1:3 S I=10", "W I"}), "11");
}

TEST_F(CommandsTest, ForWithFractionalStepsReachesItsEnd) {
    EXPECT_EQ(Run("F I=0:0.1:0.7 W I,\",\""), "0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,");
    EXPECT_EQ(Run("F I=1:-0.1:0.5 W I,\",\""), "1,0.9,0.8,0.7,0.6,0.5,");
    // From 0 to 1 by 0.01 makes 101 passes with both ends included. If rounding carried the sum
    // slightly above 1, the last pass would be lost.
    EXPECT_EQ(Run("S N=0 F I=0:0.01:1 S N=N+1"), "");
    EXPECT_EQ(Eval("N"), "101");
}

TEST_F(CommandsTest, ForArgumentErrorsArePlaced) {
    for (const ErrorCase& c : std::initializer_list<ErrorCase>{
             {"F I=1", Engine::ErrSyntax, 5, 0},
             {"F I:1:2", Engine::ErrSyntax, 2, 2},
             {"F I=1:1x W 1", Engine::ErrSyntax, 7, 1},
             {"F I=1:1:3x", Engine::ErrSyntax, 9, 1},
             {"F $T=1:1:2", Engine::ErrSyntax, 2, 1},
             {"F I=X:1:2", Engine::ErrUndefined, 4, 1},
         }) {
        const MError error = ErrorOf(c.line);
        EXPECT_EQ(error.Code, c.code) << c.line;
        EXPECT_EQ(error.Column, c.column) << c.line;
        EXPECT_EQ(error.Length, c.length) << c.line;
    }
}

TEST_F(CommandsTest, ABodyThatKillsTheLoopVariableEndsWithUndefinedVariable) {
    EXPECT_EQ(ErrorOf("F I=1:1:3 K I").Code, Engine::ErrUndefined);
}

TEST_F(CommandsTest, QuitInsideForEndsOnlyTheLoop) {
    // At I=2 the Q ends the loop and the run goes on with the next line. The Q there is outside
    // any loop and ends the code.
    EXPECT_EQ(Outcome({"F I=1:1:3 Q:I=2  W I", "W \"n\" Q", "W \"not reached\""}), "1n");
    EXPECT_EQ(Engine::Result(), "");
}

TEST_F(CommandsTest, GoToInsideForEndsTheLoopAndRunsTheTarget) {
    EXPECT_EQ(Outcome({"F I=1:1:3 G:I=2 L W I", "W \"x\" Q", "L: W \"L\",I"}), "1L2");
    // In a nested loop the jump ends the inner loop only; the outer one goes
    // on with its own body, and the code continues after the target line.
    EXPECT_EQ(Outcome({"F I=1:1:2 F J=1:1:2 G:J=2 L W I,J", "Q", "L: W \"L\"", "W \"end\""}),
              "11L21Lend");
}

TEST_F(CommandsTest, ForWithoutEndRunsUntilTheCancelCheckStopsIt) {
    int polls = 0;
    // None of the three loops ends by itself: the first has no argument, the second a step of 0,
    // the third no end value. Error 11 shows that the check was polled even with an empty body.
    EXPECT_EQ(Outcome({"F  "}, [&] { return ++polls > 1000; }), "error 11");
    polls = 0;
    EXPECT_EQ(Outcome({"F I=1:0:1 S X=I"}, [&] { return ++polls > 1000; }), "error 11");
    polls = 0;
    EXPECT_EQ(Outcome({"F I=1:1 S X=I"}, [&] { return ++polls > 1000; }), "error 11");
}

TEST_F(CommandsTest, NestedForsAreLimitedLikeCalls) {
    std::string line;
    // Each F has the rest of the line as its body, so the loops nest 5000 deep and fail before the
    // Q is reached.
    for (int i = 0; i < 5000; ++i)
        line += "F  ";
    line += "Q";
    const MError error = ErrorOf(line);
    EXPECT_EQ(error.Code, Engine::ErrTooDeep);
    EXPECT_EQ(Engine::State().CallDepth, 0);
    // Within the limit the innermost Q ends only its own loop.
    std::string shallow;
    for (int i = 0; i < 10; ++i)
        shallow += "F I" + std::to_string(i) + "=1:1:2 ";
    shallow += "S N=N+1";
    // Ten nested loops of two passes run the innermost command 2^10 = 1024 times.
    EXPECT_EQ(Lines({"S N=0", shallow.c_str(), "W N"}), "1024");
}

TEST_F(CommandsTest, IfTestsEveryConditionUntilOneIsFalse) {
    // The first false condition ends the command with the rest unread: UNDEFINED after 0 raises no
    // error, and neither does the x in 0x, while 1x fails below. Numbers other than 0 are true,
    // negative and fractional ones included, and abc counts as 0.
    for (const OutputCase& c : std::initializer_list<OutputCase>{
             {"I 1 W \"y\"", "y"},
             {"I 0 W \"y\"", ""},
             {"I 1,2,-1 W \"y\"", "y"},
             {"I 1,0 W \"y\"", ""},
             {"I 0,UNDEFINED W \"y\"", ""},
             {"I 0.5 W \"y\"", "y"},
             {"I \"abc\" W \"y\"", ""},
             {"I \"2x\" W \"y\"", "y"},
             {"I 1 W $T", "1"},
             {"I 0 W 1", ""},
             {"I 1", ""},
             {"I 0x", ""},
         })
        EXPECT_EQ(Run(c.line), c.output) << c.line;
    EXPECT_EQ(Lines({"I 1,0", "W $T"}), "0");
    // $T takes 1 for true, not the value of the condition.
    EXPECT_EQ(Lines({"I 3,4", "W $T"}), "1");
}

TEST_F(CommandsTest, IfErrors) {
    for (const ErrorCase& c : std::initializer_list<ErrorCase>{
             {"I", Engine::ErrSyntax, 1, 0},
             {"I 1x", Engine::ErrSyntax, 3, 1},
             {"I 1,", Engine::ErrSyntax, 4, 0},
             {"I X", Engine::ErrUndefined, 2, 1},
         }) {
        const MError error = ErrorOf(c.line);
        EXPECT_EQ(error.Code, c.code) << c.line;
        EXPECT_EQ(error.Column, c.column) << c.line;
        EXPECT_EQ(error.Length, c.length) << c.line;
    }
}

TEST_F(CommandsTest, ElseRunsTheRestWhenTheLastIfFailed) {
    // E reads $T, which outlives the line that set it. The two spaces mark its empty argument.
    EXPECT_EQ(Lines({"I 0 W 1", "E  W 2"}), "2");
    EXPECT_EQ(Lines({"I 1 W 1", "E  W 2"}), "1");
    EXPECT_EQ(Lines({"I 0", "E  W $T"}), "0");
    EXPECT_EQ(Lines({"I 0", "E"}), "");
    EXPECT_EQ(Lines({"I 0", "e  W 3"}), "3");
    // On one line: a true I goes on, so its E sees $T 1.
    EXPECT_EQ(Run("I 1 E  W 2"), "");
    // A false condition skips E's empty argument up to its space, so what
    // follows runs.
    EXPECT_EQ(Lines({"I 0", "E:0  W 4", "W 5"}), "45");
    // With a single space the W stands where the empty argument is due, and the error covers E,
    // the space and W.
    const MError error = ErrorOf("E W 1");
    EXPECT_EQ(error.Code, Engine::ErrSyntax);
    EXPECT_EQ(error.Column, 0);
    EXPECT_EQ(error.Length, 3);
}

TEST_F(CommandsTest, GoToJumpsToALabelOfTheCurrentCode) {
    // N is 1, 2 and 3 after the three passes; at 3 the condition of G fails and the run goes on to
    // W N.
    EXPECT_EQ(Outcome({"S N=0", "A: S N=N+1 G:N<3 A", "W N"}), "3");
    EXPECT_EQ(Outcome({"G B W \"skipped\"", "W 1", "B: W 2", "W 3"}), "23");
    // A label after the last line ends the code.
    EXPECT_EQ(Outcome({"G E", "W 1", "E:"}), "");
    EXPECT_EQ(Outcome({"G b", "B: W 2"}), "2");
    EXPECT_EQ(Outcome({"S T=\"B\" G @T", "B: W 2"}), "2");
    EXPECT_EQ(Outcome({"G NO"}), "error 1");
    // The label &X exists, yet G refuses the name as a syntax error, as it does a module.
    EXPECT_EQ(Outcome({"G &X", "&X: W 1"}), "error 0");
    EXPECT_EQ(Outcome({"G ^M"}), "error 0");
    // Inside a call the jump stays in the called code and returns from it.
    EXPECT_EQ(Outcome({"D L W \"back\"", "Q", "L: G M", "W \"no\"", "M: W \"m\""}), "mback");
}

TEST_F(CommandsTest, GoToEndlessLoopStopsAtTheCancelCheck) {
    int polls = 0;
    // The line jumps back to itself, so the cancel check is what ends it.
    EXPECT_EQ(Outcome({"A: G A"}, [&] { return ++polls > 500; }), "error 11");
}

TEST_F(CommandsTest, GoToInATypedLineFindsNoLabel) {
    const MError error = ErrorOf("G A");
    EXPECT_EQ(error.Code, Engine::ErrLabelNotFound);
    EXPECT_EQ(error.Column, 2);
    EXPECT_EQ(error.Length, 1);
}

TEST_F(CommandsTest, KillRemovesVariablesWithTheirDescendants) {
    Run("S A=1,B=2,C(1)=3,C(1,2)=4,C(2)=5,CC=6");
    Run("K A,C(1)");
    EXPECT_EQ(ErrorOf("W A").Code, Engine::ErrUndefined);
    EXPECT_EQ(ErrorOf("W C(1,2)").Code, Engine::ErrUndefined);
    // C(2) survives because only C(1) and what lies below it were removed, and CC is a name of its
    // own. Joined, the values 2, 5 and 6 give 256.
    EXPECT_EQ(Eval("B_C(2)_CC"), "256");
    Run("K C");
    EXPECT_EQ(ErrorOf("W C(2)").Code, Engine::ErrUndefined);
    EXPECT_EQ(Eval("CC"), "6");
    EXPECT_EQ(Run("K B W 7"), "7");
    EXPECT_EQ(ErrorOf("K $T").Code, Engine::ErrSyntax);
    EXPECT_EQ(ErrorOf("K A;").Code, Engine::ErrSyntax);
}

TEST_F(CommandsTest, KillWithoutArgumentKeepsTheGlobals) {
    // At the top level the current scope is the root scope.
    Run("S A=1,%G=2,%G(1)=3");
    // Without the second space, W would be taken as the argument of K.
    EXPECT_EQ(Run("K  W %G,%G(1)"), "23");
    EXPECT_EQ(ErrorOf("W A").Code, Engine::ErrUndefined);
    EXPECT_EQ(Run("S A=1 K"), "");
    EXPECT_EQ(ErrorOf("W A").Code, Engine::ErrUndefined);
}

TEST_F(CommandsTest, KillWithoutArgumentInACalledScopeOnly) {
    // K removes X and Y of the call but not the global, so 2 is written before W X fails.
    EXPECT_EQ(Outcome({"S A=1,%G=2 D L(5) W A,%G", "Q", "L(X): S Y=1 K  W %G,\"/\" W X"}),
              "2/error 3");
    // The caller's A is outside the called scope and still reads 1 after the return.
    EXPECT_EQ(Outcome({"S A=1,%G=2 D L(5) W A,%G", "Q", "L(X): K  Q"}), "12");
}

TEST_F(CommandsTest, KillOfATableNameDropsTheTable) {
    MemoryTables tables;
    Engine::SetTableStore(&tables);
    Run("S ^T(1)=1,^T(2)=2,^T(2,1)=3,^%L(1)=4");
    Run("K ^T(2)");
    // Killing one entry works inside the table, so no drop is recorded; K ^T without a subscript
    // drops the table itself.
    EXPECT_EQ(tables.dropped, "");
    EXPECT_EQ(Eval("^T(1)"), "1");
    EXPECT_EQ(ErrorOf("W ^T(2,1)").Code, Engine::ErrUndefined);
    Run("K ^T,^%L");
    EXPECT_EQ(tables.dropped, "T;%L;");
    // The engine was given a pointer to a local object, so it has to let go of it before the test
    // returns.
    Engine::SetTableStore(nullptr);
}

TEST_F(CommandsTest, KillOfATableWithoutAStoreIsASystemError) {
    EXPECT_EQ(ErrorOf("K ^T").Code, Engine::ErrSystem);
}

} // namespace
