/*
 * Runs single lines of code and checks what they write, what result they leave and which errors
 * they raise. Output lands in ui.output, or in a vector of lines once a test has made a document
 * the current output. Errors are compared by code and mostly also by column and length, often from
 * tables of cases. Root variables stay in the engine from one run to the next, so tests that need
 * a clean state or leave a large value behind call Initialize.
 */
#include "EngineFixture.h"

#include "engine/DeviceStringList.h"
#include "platform/Interrupt.h"

#include <csignal>

#include <string>
#include <vector>

namespace {

class InterpreterTest : public EngineTest {
protected:
    // Registers "DOC" over `lines` as the current output.
    void UseDocument(std::vector<LString>& lines) {
        // The device keeps writing to lines, also when the devices are reset, so the vector must
        // outlive it.
        Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(lines));
    }
    static std::vector<std::string> Strings(const std::vector<LString>& lines) {
        std::vector<std::string> strings;
        for (const LString& line : lines)
            strings.push_back(line.ToStdString());
        return strings;
    }
};

struct OutputCase {
    const char* line;
    const char* output;
};

// The place an error must report for a line of code. Columns count from 0, and a length of 0 marks
// a spot with no character under it: a lone S lacks its argument at column 1, just past its end.
struct ErrorCase {
    const char* line;
    int code;
    int column;
    int length;
};

TEST_F(InterpreterTest, AnEmptyLineRunsNothingButPollsTheCancelCheck) {
    int polls = 0;
    // The comma operator counts the poll and then answers false, so the run goes on.
    EXPECT_EQ(Run("", [&] { return ++polls, false; }), "");
    EXPECT_EQ(polls, 1);
    try {
        Run("", [] { return true; });
        // Reached only if no error was raised.
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrCancelled);
    }
}

TEST_F(InterpreterTest, TheCancelCheckIsPolledBeforeEveryCommand) {
    int polls = 0;
    try {
        // The first poll lets W 1 run; the second answers true and stops the line before W 2.
        Run("W 1 W 2 W 3", [&] { return ++polls == 2; });
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrCancelled);
        // Polled before the command's own mark is set: the space is selected.
        EXPECT_EQ(error.Column, 3);
        EXPECT_EQ(error.Length, 1);
    }
    EXPECT_EQ(ui.output, "1");
}

TEST_F(InterpreterTest, ACtrlCSeenByTheCancelCheckStopsTheRun) {
    // Must come before the raise, as the default action of SIGINT would end the test program.
    platform::InstallInterruptHandler();
    std::raise(SIGINT);
    try {
        Run("W 1", [] { return platform::TakeInterrupt(); });
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrCancelled);
    }
    EXPECT_EQ(ui.output, "");
    // Taking the interrupt also clears it, so one Ctrl-C stops one run and this one completes.
    EXPECT_EQ(Run("W 2", [] { return platform::TakeInterrupt(); }), "2");
    // Puts the default action back, so that Ctrl-C ends the test program again.
    std::signal(SIGINT, SIG_DFL);
}

TEST_F(InterpreterTest, CommandsAndTheirArguments) {
    // Some rules these cases pin down: a false condition skips the arguments unevaluated, even an
    // unclosed string; names ignore case, so a and A are one variable; Q ends the line, whatever
    // follows. With N holding "B", S @N=3 assigns B, and writing B and @N gives 33. Adding a
    // subscript after a second @ turns @"A"@(1) into A(1).
    for (const OutputCase& c : std::initializer_list<OutputCase>{
             {"W 1", "1"},
             {"w 1", "1"},
             {"W 1,2 W 3", "123"},
             {"W", ""},
             {"W 1 W", "1"},
             {"W !,!", "\n\n"},
             {"W 1,!,2", "1\n2"},
             {"W 1, W 2", "12"},
             {"W:0 \"a b\" W 2", "2"},
             {"W:0 \"a", ""},
             {"S A=1,B=A+1 W B", "2"},
             {"S A(1,2)=3,%G=4 W A(1,2)+%G", "7"},
             {"S a=1,A=2 W a", "2"},
             {"S @\"A\"=5 W A", "5"},
             {"S N=\"B\" S @N=3 W B,@N", "33"},
             {"S @\"A\"@(1)=2 W A(1)", "2"},
             {"S A(\"x y\")=1 W A(\"x y\")", "1"},
             {"Q 1 W 2", ""},
             {"Q", ""},
             {"Q  W 2", ""},
             {"S A=1 ZR  W A", "1"},
             {"zr  W 1", "1"},
             {"Zr", ""},
         })
        EXPECT_EQ(Run(c.line), c.output) << c.line;
}

TEST_F(InterpreterTest, SyntaxErrorsArePlacedAtTheFaultyCommand) {
    // Undefined names and unknown labels are marked at the name itself: in W 1 W X the X stands at
    // column 6 and has length 1. Where something is missing at the end, as in D ^, the mark is the
    // line's length with no characters selected.
    for (const ErrorCase& c : std::initializer_list<ErrorCase>{
             {"Wx", Engine::ErrSyntax, 0, 2},         {"W\t1", Engine::ErrSyntax, 0, 2},
             {"W 1\tW 2", Engine::ErrSyntax, 3, 1},   {"W 1 \tW 2", Engine::ErrSyntax, 4, 2},
             {"X 1", Engine::ErrSyntax, 0, 2},        {"Y  W 1", Engine::ErrSyntax, 0, 2},
             {"Z", Engine::ErrSyntax, 0, 1},          {"ZX", Engine::ErrSyntax, 0, 2},
             {"ZRx", Engine::ErrSyntax, 0, 3},        {"ZR x", Engine::ErrSyntax, 0, 4},
             {"W !!", Engine::ErrSyntax, 0, 4},       {"W 1;", Engine::ErrSyntax, 3, 1},
             {"W:1x 2", Engine::ErrSyntax, 3, 1},     {"S A", Engine::ErrSyntax, 2, 1},
             {"S A 1", Engine::ErrSyntax, 2, 2},      {"S A=1;", Engine::ErrSyntax, 5, 1},
             {"S =1", Engine::ErrSyntax, 2, 1},       {"S", Engine::ErrSyntax, 1, 0},
             {"Q 5x", Engine::ErrSyntax, 3, 1},       {"W 1 W X", Engine::ErrUndefined, 6, 1},
             {"D A", Engine::ErrLabelNotFound, 2, 1}, {"W ~A(1)", Engine::ErrLabelNotFound, 3, 1},
             {"D ^", Engine::ErrSyntax, 3, 0},        {"D %", Engine::ErrLabelNotFound, 2, 1},
         }) {
        const MError error = ErrorOf(c.line);
        EXPECT_EQ(error.Code, c.code) << c.line;
        EXPECT_EQ(error.Column, c.column) << c.line;
        EXPECT_EQ(error.Length, c.length) << c.line;
    }
}

TEST_F(InterpreterTest, AnArgumentListEndingInACommaIsASyntaxErrorAtTheEndOfTheLine) {
    for (const std::string line :
         {"W 1,", "W \"a\",", "W !,", "W 1,2,", "W 1 W 2,", "S a=1,", "K a,"}) {
        const MError error = ErrorOf(line);
        EXPECT_EQ(error.Code, Engine::ErrSyntax) << line;
        // For W 1, that is column 4, one past the comma.
        EXPECT_EQ(error.Column, static_cast<int>(line.size())) << line;
        EXPECT_EQ(error.Length, 0) << line;
    }
    // What came before the comma was written.
    EXPECT_EQ(ErrorOf("W \"a\",").Code, Engine::ErrSyntax);
    EXPECT_EQ(ui.output, "a");
}

TEST_F(InterpreterTest, SystemNamesAssignOnlyThroughSetters) {
    for (const char* line : {"S $ZD=1", "S $X=1", "S $ZNOSUCH(1)=1", "S A=1,$T=1"}) {
        const MError error = ErrorOf(line);
        EXPECT_EQ(error.Code, Engine::ErrSyntax) << line;
        // Each line holds a single $, so the search finds the refused name: column 6 in S
        // A=1,$T=1.
        EXPECT_EQ(error.Column, static_cast<int>(std::string(line).find('$'))) << line;
    }
    // Read through an indirect name, a `$` name is refused as well.
    EXPECT_EQ(ErrorOf("W @\"$T\"").Code, Engine::ErrSyntax);
}

TEST_F(InterpreterTest, TableNamesNeedTheTableStore) {
    // This fixture sets up no table store, so a ^ name fails at its ^, which is column 4 in W
    // 1+^%T.
    for (const char* line : {"W ^T(1)", "W ^T", "W 1+^%T"}) {
        const MError error = ErrorOf(line);
        EXPECT_EQ(error.Code, Engine::ErrSystem) << line;
        EXPECT_EQ(error.Column, static_cast<int>(std::string(line).find('^'))) << line;
    }
    EXPECT_EQ(ErrorOf("S ^T(1)=1").Code, Engine::ErrSystem);
}

TEST_F(InterpreterTest, QuitGivesTheResult) {
    Run("Q 2*21");
    EXPECT_EQ(Engine::Result(), "42");
    // A Q without argument empties the result instead of keeping the 42 of the run before.
    Run("Q");
    EXPECT_EQ(Engine::Result(), "");
    // The result is set and the line ends, so W 1 does not run.
    Run("Q \"a\" W 1");
    EXPECT_EQ(Engine::Result(), "a");
}

TEST_F(InterpreterTest, WriteSplitsValuesAtCarriageReturns) {
    std::vector<LString> lines;
    UseDocument(lines);
    Run("W \"a\rb\nc\r\",\"d\",!,\"e\"");
    // Each carriage return ends a line, while the newline stays inside the text. The d is ended by
    // !, and the e is still held back as an unfinished line.
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"a", "b\nc", "d"}));
    // The reset stores the unfinished line.
    Engine::ResetDevices();
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"a", "b\nc", "d", "e"}));
    EXPECT_EQ(ui.output, "");
}

TEST_F(InterpreterTest, WritingClearsTheEndOfInputFlag) {
    // Set by hand in place of a read. The first $ZD is evaluated before anything is written and
    // gives 1; the second comes after output and gives 0.
    Engine::State().ReadAtEnd = 1;
    EXPECT_EQ(Run("W $ZD,!,$ZD"), "1\n0");
    // A line end alone counts as output too.
    Engine::State().ReadAtEnd = 1;
    EXPECT_EQ(Run("W !,$ZD"), "\n0");
}

TEST_F(InterpreterTest, AnErrorResetsTheDevicesAndKeepsItsCode) {
    std::vector<LString> lines;
    UseDocument(lines);
    const MError error = ErrorOf("W \"pending\",1/0");
    EXPECT_EQ(error.Code, Engine::ErrDivisionByZero);
    // The text written before the error is kept, although its line was never ended.
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"pending"}));
    Engine::Interpreter& in = Engine::State();
    // Only the console is left, and it serves as both input and output again.
    EXPECT_EQ(in.Devices.Count(), 1);
    EXPECT_EQ(&in.Devices.Output(), &in.Devices.Console());
    EXPECT_EQ(&in.Devices.Input(), &in.Devices.Console());
    EXPECT_EQ(Run("W 1"), "1");
}

TEST_F(InterpreterTest, RootVariablesSurviveFromLineToLine) {
    Run("S A=1,%G=2");
    EXPECT_EQ(Run("W A,%G"), "12");
    Engine::ResetScopes();
    EXPECT_EQ(Run("W A,%G"), "12");
    // Unlike ResetScopes, this also drops the root variables.
    Engine::Initialize();
    EXPECT_EQ(ErrorOf("W A").Code, Engine::ErrUndefined);
}

TEST_F(InterpreterTest, TextsOverTheSizeLimitAreRefused) {
    Run("S A=\"x\"");
    int doublings = 0;
    try {
        // After k passes A holds 2^k bytes. Pass 27 would need 2^27 and throws before the counter
        // moves, which leaves it at 26; the bound of 40 only keeps a missing limit from looping
        // on.
        for (; doublings < 40; ++doublings)
            Run("S A=A_A");
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrTooLarge);
        // The right operand of the join in S A=A_A.
        EXPECT_EQ(error.Column, 6);
    }
    EXPECT_EQ(doublings, 26); // 2^26 bytes is the limit itself
    // Frees the 64 MiB string, which would otherwise stay as a root variable.
    Engine::Initialize();
}

TEST_F(InterpreterTest, DeepExpressionsAreRefusedBeforeTheStackRunsOut) {
    const int deep = 100000;
    // Every construct that nests needs the limit: parentheses, the operators - and ', indirection,
    // and parentheses inside a subscript.
    for (const std::string& line :
         {"W " + std::string(deep, '(') + "1" + std::string(deep, ')'),
          "W " + std::string(deep, '-') + "1", "W " + std::string(deep, '\'') + "1",
          "W " + std::string(deep, '@') + "A",
          "W A(" + std::string(deep, '(') + "1" + std::string(deep, ')') + ")"}) {
        const MError error = ErrorOf(line);
        EXPECT_EQ(error.Code, Engine::ErrTooDeep) << line.substr(0, 8);
    }
    // Up to the limit nesting works: the parentheses or operators and the
    // number are the primaries.
    const size_t within = static_cast<size_t>(Engine::State().NestingLimit - 1);
    EXPECT_EQ(Eval(std::string(within, '(') + "7" + std::string(within, ')')), "7");
    // Rounded down to an even count so that the minus signs cancel out: with 99 available, 98 are
    // used and the value stays 8.
    EXPECT_EQ(Eval(std::string(within & ~size_t{1}, '-') + "8"), "8");
    EXPECT_EQ(
        ErrorOf("W " + std::string(within + 1, '(') + "7" + std::string(within + 1, ')')).Code,
        Engine::ErrTooDeep);
}

} // namespace
