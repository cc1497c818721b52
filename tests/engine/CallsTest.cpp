/*
 * Checks how the engine enters code and comes back from it: at a label, by calls within the same
 * code, by calls into a module and through the tag entry. Small programs are built from lists of
 * lines, run, and judged by what they write, by the result that Q leaves and by the code and place
 * of an MError. The tests share the fixture's output and the engine's global state, so some of
 * them clear or reinitialize these between runs.
 */
#include "EngineFixture.h"

#include "engine/Limits.h"
#include "engine/ProjectAccess.h"
#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

namespace {

class CallsTest : public EngineTest {
protected:
    // Runs the code from its first line; gives the output, or the error's code
    // as "error N".
    std::string Outcome(const std::vector<std::string>& lines) {
        // Built outside the try, so an error raised while the code is built is not reported as an
        // outcome of the run.
        const auto code = Code(lines);
        try {
            return RunCode(*code);
        } catch (const MError& error) {
            // Output written before the failure stays in front, so a case can show how far the
            // code got.
            return ui.output + "error " + std::to_string(error.Code);
        }
    }
};

TEST_F(CallsTest, RunStartsAtTheLabelOrAtTheFirstLine) {
    const auto code = Code({"W \"first\" Q", "lab: W \"lab\" Q \"done\""});
    EXPECT_EQ(RunCode(*code), "first");
    EXPECT_EQ(Engine::Result(), "");
    EXPECT_EQ(RunCode(*code, "LAB"), "lab");
    EXPECT_EQ(Engine::Result(), "done");
    ui.output.clear();
    EXPECT_FALSE(Engine::Run(*code, LString("nosuch")));
    EXPECT_EQ(ui.output, "");
}

TEST_F(CallsTest, RunningOffTheEndGivesTheEmptyResult) {
    // Leaves the result 5 behind, so the empty result below has to come from the run itself.
    Engine::RunLine(LString("Q 5"));
    const auto code = Code({"W 1", "W 2"});
    EXPECT_EQ(RunCode(*code), "12");
    EXPECT_EQ(Engine::Result(), "");
    // A label after the last kept line runs nothing.
    const auto trailing = Code({"W 1", "end:"});
    EXPECT_EQ(RunCode(*trailing, "end"), "");
}

TEST_F(CallsTest, TheEmptyLabelStartsAtAnEmptyLabelDefinition) {
    // A run without a label looks for the empty name first and falls back to the first line only
    // if no such label is defined. Hence 2 and not 12.
    const auto code = Code({"W 1", ": W 2"});
    EXPECT_EQ(RunCode(*code), "2");
}

TEST_F(CallsTest, LocalCallsAndTheirScopes) {
    // Error 3 is an undefined variable, 1 an unknown label and 0 a syntax error. In the case
    // giving 751, B writes its X and the global, then the caller's W A finds its own 1 again. A
    // missing argument fails only when its parameter is read, and surplus ones are dropped. In the
    // case giving 1232 the first line writes 123, then the run goes on into the label's line and
    // writes 2 once more.
    const struct {
        std::vector<std::string> lines;
        const char* outcome;
    } cases[] = {
        // Without parentheses the callee shares the caller's scope.
        {{"S A=1 D B W A", "Q", "B: S A=2 Q"}, "2"},
        // With parentheses it sees its parameters and the globals only.
        {{"S A=1,%G=5 D B(7) W A", "Q", "B(X): W X,%G Q"}, "751"},
        {{"S A=1 D B(7)", "Q", "B(X): W A"}, "error 3"},
        {{"D B(1) W C", "Q", "B(X): S C=1 Q"}, "error 3"},
        {{"D B(1) W %C", "Q", "B(X): S %C=1 Q"}, "1"},
        {{"S X=\"caller\" D B(1) W X", "Q", "B(X): Q"}, "caller"},
        // Values of calls.
        {{"W ~B(2,3)", "Q", "B(X,Y): Q X*Y"}, "6"},
        {{"W ~B,\".\"", "Q", "B: W \"b\""}, "b."},
        {{"W ~B(1)", "Q", "B(X,Y): Q X"}, "1"},
        {{"W ~B(1)", "Q", "B(X,Y): Q Y"}, "error 3"},
        {{"W ~B(1,2,3)", "Q", "B(X): Q X"}, "1"},
        {{"W ~B()", "Q", "B(): Q 4"}, "4"},
        {{"W ~B(2", "Q", "B(X): Q X"}, "2"},
        {{"W ~B(2;", "Q", "B(X): Q X"}, "error 0"},
        {{"D B,B W 1", "Q", "B: W 0 Q"}, "001"},
        // A label without parentheses does not read them.
        {{"D B(1)", "Q", "B: Q"}, "error 0"},
        // The arguments are evaluated in the caller's scope.
        {{"S A=3 D B(A+1)", "Q", "B(A): W A Q"}, "4"},
        // A call returns to the rest of its line.
        {{"W 1 D B W 3", "Q", "B: W 2 Q"}, "123"},
        {{"W 1 D B W 3", "B: W 2"}, "1232"},
        {{"D NOSUCH"}, "error 1"},
        {{"D b", "Q", "B: W \"case\" Q"}, "case"},
        // Q inside a call leaves only the call.
        {{"D B W \"back\"", "Q", "B: Q 1"}, "back"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(c.lines), c.outcome) << c.lines.front();
}

TEST_F(CallsTest, ResetScopesInsideACallLeavesTheRootCurrent) {
    // ZR discards the scope of the running call, so S X=9 lands in the root. The return must not
    // remove another scope, or W X would not find the 9.
    EXPECT_EQ(Outcome({"D B(1) W X", "Q", "B(X): ZR  S X=9 Q"}), "9");
    Engine::Initialize();
    // Two calls are open when C resets the scopes. X=7 from C and, after its return, Y=8 from B
    // both land in the root, where the first line reads them.
    EXPECT_EQ(Outcome({"D B(1) W X,Y", "Q", "B(X): D C(2) S Y=8 Q", "C(Y): ZR  S X=7 Q"}), "78");
    EXPECT_EQ(Engine::State().Scopes.Depth(), 1);
}

TEST_F(CallsTest, CallsAndQuitsNestedOnOneLine) {
    // The inner call gives 2*2=4 before the outer one squares it to 16.
    EXPECT_EQ(Outcome({"W ~A(~A(2))", "Q", "A(N): Q N*N"}), "16");
    EXPECT_EQ(Outcome({"W ~F(10)", "Q", "F(N): Q:N<2 1 Q N*~F(N-1)"}), "3628800");
}

TEST_F(CallsTest, AtMost49ArgumentsAreTaken) {
    std::string arguments;
    for (int i = 1; i <= Engine::MaxArguments; ++i)
        arguments += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_EQ(Outcome({"W ~B(" + arguments + ")", "Q", "B(X): Q X"}), "1");
    const std::string line = "W ~B(" + arguments + ",50)";
    const auto code = Code({line, "Q", "B(X): Q X"});
    try {
        RunCode(*code);
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrRange);
        // One past the comma that find locates is the 5 of the fiftieth argument, and the length 2
        // covers both its digits.
        EXPECT_EQ(error.Column, static_cast<int>(line.find(",50)")) + 1);
        EXPECT_EQ(error.Length, 2);
    }
}

TEST_F(CallsTest, UnboundedRecursionStopsWithTooDeep) {
    // The recursion goes through D and through ~, with and without arguments, and last through an
    // argument in many parentheses, which adds expression nesting to the calls.
    for (const std::vector<std::string>& lines : {
             std::vector<std::string>{"A: D A"},
             std::vector<std::string>{"A: W ~A"},
             std::vector<std::string>{"D A(1)", "A(N): D A(N+1)"},
             std::vector<std::string>{"D A(1)", "A(N): W ~A(((((((((((N+1)))))))))))"},
         }) {
        EXPECT_EQ(Outcome(lines), "error 15") << lines.front();
        // Both counters have to be back at zero once the error has unwound; a remainder would
        // reduce the depth left to later code.
        EXPECT_EQ(Engine::State().CallDepth, 0);
        EXPECT_EQ(Engine::State().Nesting, 0);
        Engine::Initialize();
    }
    // Recursion within the limit works.
    EXPECT_EQ(Outcome({"W ~A(300)", "Q", "A(N): Q:N=0 0 Q 1+~A(N-1)"}), "300");
}

TEST_F(CallsTest, ErrorsArePlacedInTheCodesSourceLines) {
    const auto code = Code({"W 1", ";", "  W 1/0"}, "lib.rm", 3);
    try {
        RunCode(*code);
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrDivisionByZero);
        EXPECT_EQ(error.File, "lib.rm");
        EXPECT_EQ(error.Line, 5);
        EXPECT_EQ(error.Column, 6);
        EXPECT_EQ(error.Length, 1);
    }
    // Inside a callee the error is on the callee's line.
    const auto calls = Code({"D B", "Q", "B:\tW X"});
    try {
        RunCode(*calls);
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrUndefined);
        EXPECT_EQ(error.Line, 2);
        EXPECT_EQ(error.Column, 5);
    }
}

TEST_F(CallsTest, RunTagBindsTheArgumentsToTheGivenNames) {
    const auto code = Code({"&tag(a): W P_Q Q", "&bare: W \"bare\""});
    // These names take the place of the label's own parameter a, so the code can read two values
    // although it declares one.
    LString names;
    names.AppendItem(LString("P"));
    names.AppendItem(LString("Q"));
    ui.output.clear();
    EXPECT_TRUE(
        Engine::RunTag(*code, LString("&tag"), {LString("x"), LString("y")}, nullptr, names));
    EXPECT_EQ(ui.output, "xy");
    // A label without parentheses ignores the attributes.
    ui.output.clear();
    EXPECT_TRUE(Engine::RunTag(*code, LString("&bare"), {LString("x")}, nullptr, names));
    EXPECT_EQ(ui.output, "bare");
    EXPECT_FALSE(Engine::RunTag(*code, LString("&none"), {}, nullptr, names));
}

TEST_F(CallsTest, RunBindsArgumentsToTheLabelsParameters) {
    const auto code = Code({"lab(A,B): W A,B"});
    // The third value has no parameter and is dropped.
    EXPECT_EQ(RunCode(*code, "lab", {LString("1"), LString("2"), LString("3")}), "12");
    EXPECT_EQ(Engine::State().Scopes.Depth(), 1);
}

TEST_F(CallsTest, ModuleCalls) {
    int loads = 0;
    const std::vector<std::string> module = {"W \"top\" Q", "X: W \"m\" Q", "Y(N): Q N*2",
                                             "Z: W Z Q", "L: D X Q"};
    Engine::SetModuleLoader([&](const LString& name) -> std::unique_ptr<TCode> {
        ++loads;
        if (name != "MOD" && name != "%LIB")
            throw Exception("no module " + name);
        return Code(module, "MOD.RM");
    });
    EXPECT_EQ(Outcome({"D X^MOD W 1"}), "m1");
    EXPECT_EQ(Outcome({"W ~Y^mod(3)"}), "6");
    EXPECT_EQ(Outcome({"D ^MOD"}), "top");
    EXPECT_EQ(Outcome({"S Z=\"shared\" D Z^MOD"}), "shared");
    // The module's own labels are local to it; the caller's stay the caller's.
    EXPECT_EQ(Outcome({"D L^MOD,K", "Q", "K: W \"k\" Q"}), "mk");
    EXPECT_EQ(Outcome({"D K^MOD"}), "error 1");
    EXPECT_EQ(Outcome({"W ~Y^%LIB(5)"}), "10");
    // MOD and %LIB were loaded once each; the other calls, including the one that writes mod in
    // lower case, reused the loaded code.
    EXPECT_EQ(loads, 2);
    Engine::ClearModules();
    EXPECT_EQ(Outcome({"D X^MOD"}), "m");
    EXPECT_EQ(loads, 3);
    // Outcome catches MError only, so the loader's exception passes through the engine to the
    // test.
    EXPECT_THROW(Outcome({"D X^OTHER"}), Exception);
}

TEST_F(CallsTest, AnUnknownModuleLabelIsPlacedAtTheCall) {
    ProvideModules({{"MOD", {"X: Q"}}});
    const auto code = Code({"W 1 D NO^MOD"});
    try {
        RunCode(*code);
        FAIL();
    } catch (const MError& error) {
        // The error belongs to the calling code, not to MOD: column 6 and length 6 cover NO^MOD.
        EXPECT_EQ(error.Code, Engine::ErrLabelNotFound);
        EXPECT_EQ(error.File, "test.zmt");
        EXPECT_EQ(error.Column, 6);
        EXPECT_EQ(error.Length, 6);
    }
}

TEST_F(CallsTest, AMissingModuleFileIsAnOperatingSystemError) {
    ScratchFolder folder;
    Engine::NoProjectAccess().SetFolder(folder.ProgramPath());
    EXPECT_THROW(Outcome({"D X^MOD"}), EDos);
    // The folder setting outlives this test, so it is emptied again for the tests that follow.
    Engine::NoProjectAccess().SetFolder(LString());
}

} // namespace
