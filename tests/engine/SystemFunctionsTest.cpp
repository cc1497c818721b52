/*
 * Checks the $ functions for text, variables, key order, the test flag and the time by evaluating
 * expressions and comparing the text they write. Tables of expressions go through ExpectValues and
 * tables of failing lines through ExpectErrors. Variables set with Run stay in the engine state,
 * so later expressions of the same test can read them. Subscripts are joined to a name by byte 1,
 * which the long $O walk relies on when it fills the scope directly.
 */
#include "EngineFixture.h"

#include "engine/Number.h"
#include "platform/FileSystem.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class SystemFunctionsTest : public EngineTest {
protected:
    struct Case {
        std::string expression;
        std::string value;
    };
    // The error is caught inside the loop, so a case that raises counts as one failure and the
    // cases after it still run.
    void ExpectValues(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            try {
                EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
            } catch (const MError& error) {
                ADD_FAILURE() << c.expression << " raised " << error.Code;
            }
        }
    }
    struct ErrorCase {
        std::string line;
        int code;
    };
    void ExpectErrors(const std::vector<ErrorCase>& cases) {
        for (const ErrorCase& c : cases)
            EXPECT_EQ(ErrorOf(c.line).Code, c.code) << c.line;
    }
};

// Positions count from 1 and fractions are cut, so 1.9 is 1. A negative to means the end of the
// text, while a to of 0 is simply before from and gives nothing: (1,0) is empty but (-5,-1) is the
// whole text.
TEST_F(SystemFunctionsTest, Extract) {
    ExpectValues({
        {"$E(\"abc\",2)", "b"},
        {"$E(\"abc\",2,-1)", "bc"},
        {"$E(\"abc\")", "a"},
        {"$E(\"abc\",3,1)", ""},
        {"$E(\"abc\",2,10)", "bc"},
        {"$E(\"abc\",4)", ""},
        {"$E(\"abc\",1,0)", ""},
        {"$E(\"\",1)", ""},
        {"$E(\"abc\",1.9)", "a"},
        {"$e(\"abc\",3)", "c"},
        // A from below 1 counts as 1, and to defaults to it.
        {"$E(\"abc\",0)", "a"},
        {"$E(\"abc\",-1)", "a"},
        {"$E(\"abc\",0,2)", "ab"},
        {"$E(\"abc\",-5,-1)", "abc"},
        {"$E(12345,2,3)", "23"},
    });
}

// Codes run from 0 to 255. The zero byte counts as a character, and 255 reads back as 255, not as
// the -1 that $A gives where there is no character.
TEST_F(SystemFunctionsTest, Character) {
    ExpectValues({
        {"$C(72,105)", "Hi"},
        {"$C(65.9)", "A"},
        {"$L($C(0))", "1"},
        {"$A($C(255))", "255"},
        {"$C(97)_$C(98,99)", "abc"},
    });
    ExpectErrors({
        {"W $C(256)", Engine::ErrRange},
        {"W $C(-1)", Engine::ErrRange},
        {"W $C(65,300)", Engine::ErrRange},
        {"W $C()", Engine::ErrSyntax},
        {"W $C(65", Engine::ErrSyntax},
        {"W $C(65;", Engine::ErrSyntax},
    });
}

// With a separator the result is the number of pieces, one more than the separators found: "a,,b"
// has two commas and gives 3. An empty text is therefore one piece.
TEST_F(SystemFunctionsTest, Length) {
    ExpectValues({
        {"$L(\"a,,b\",\",\")", "3"},
        {"$L(\"\")", "0"},
        {"$L(\"\",\",\")", "1"},
        {"$L(\"abc\")", "3"},
        {"$L(\"a::b::c\",\"::\")", "3"},
        {"$L(\"abc\",\"\")", "1"},
        {"$L(\"a,\",\",\")", "2"},
    });
    ExpectErrors({{"W $L(\"a\",\",\",1)", Engine::ErrSyntax}});
}

// A to past the last piece is cut to it, and the separators between the chosen pieces are kept. An
// empty separator leaves the whole text as piece 1.
TEST_F(SystemFunctionsTest, Piece) {
    ExpectValues({
        {"$P(\"a,b,c\",\",\",2)", "b"},
        {"$P(\"a,b,c\",\",\",2,9)", "b,c"},
        {"$P(\"a,b,c\",\",\",5)", ""},
        {"$P(\"a,b,c\",\",\")", "a"},
        {"$P(\"a,b,c\",\",\",0)", ""},
        {"$P(\"a,b,c\",\",\",3,2)", ""},
        // A negative from or to is the largest integer.
        {"$P(\"a,b,c\",\",\",2,-1)", "b,c"},
        {"$P(\"a,b,c\",\",\",-1)", ""},
        {"$P(\"a::b::c\",\"::\",2)", "b"},
        {"$P(\"a::b::c\",\"::\",2,3)", "b::c"},
        {"$P(\"abc\",\"\")", "abc"},
        {"$P(\"abc\",\"\",2)", ""},
        {"$P(\"a,b\",\",\",1.7)", "a"},
    });
    ExpectErrors({
        {"W $P(\"abc\")", Engine::ErrSyntax},
        {"W $P(\"a\",\",\",1,2,3)", Engine::ErrSyntax},
    });
}

TEST_F(SystemFunctionsTest, Ascii) {
    ExpectValues({
        {"$A(\"abc\")", "97"},
        {"$A(\"abc\",2)", "98"},
        {"$A(\"abc\",4)", "-1"},
        {"$A(\"abc\",0)", "-1"},
        {"$A(\"abc\",-1)", "-1"},
        {"$A(\"\")", "-1"},
        {"$A($C(200))", "200"},
    });
}

TEST_F(SystemFunctionsTest, DataOfLocalAndGlobalReferences) {
    // In a $D result the tens digit stands for a value and the ones digit for descendants. A(1)
    // has both and gives 11, A(2) has a value alone and gives 10, A has descendants alone and
    // gives 1.
    Run("S A(1)=1,A(1,1)=2,A(2)=3,B=4,%G(\"x\")=5");
    ExpectValues({
        {"$D(A)", "1"},
        {"$D(A(1))", "11"},
        {"$D(A(2))", "10"},
        {"$D(A(3))", "0"},
        {"$D(A(1,1))", "10"},
        {"$D(B)", "10"},
        {"$D(C)", "0"},
        {"$D(%G)", "1"},
        {"$D(%G(\"X\"))", "10"},
        {"$d(a(1))", "11"},
    });
    ExpectErrors({
        {"W $D(A(\"\"))", Engine::ErrEmptySubscript},
        {"W $D(A,B)", Engine::ErrSyntax},
        {"W $D(1)", Engine::ErrSyntax},
        {"W $D($ZD)", Engine::ErrSyntax},
    });
}

TEST_F(SystemFunctionsTest, OrderWalksOneLevelInKeyOrder) {
    // The start key need not exist: after 3 comes b, because "3" sorts behind "2". A("b") and
    // A("B",1) share one node, so nothing follows b.
    Run("S A(2)=1,A(10)=1,A(1)=1,A(1,\"x\")=1,A(1,\"y\")=1,A(\"b\")=1,A(\"B\",1)=1");
    ExpectValues({
        // Keys are texts: 10 sorts before 2.
        {"$O(A(\"\"))", "1"},
        {"$O(A(1))", "10"},
        {"$O(A(10))", "2"},
        {"$O(A(2))", "b"},
        {"$O(A(\"b\"))", ""},
        {"$O(A(1,\"\"))", "x"},
        {"$O(A(1,\"x\"))", "y"},
        {"$O(A(1,\"y\"))", ""},
        {"$O(A(3))", "b"},
        {"$O(A(0))", "1"},
        {"$O(B(\"\"))", ""},
    });
    Run("S %G(\"b\")=1,%G(\"a\")=1");
    ExpectValues({{"$O(%G(\"\"))", "a"}, {"$O(%G(\"a\"))", "b"}});
    ExpectErrors({
        // Only the last subscript may be empty.
        {"W $O(A(\"\",1))", Engine::ErrEmptySubscript},
        {"W $O(A(1)", Engine::ErrSyntax},
    });
}

TEST_F(SystemFunctionsTest, OrderOverManyNodesVisitsEachOnce) {
    TVariables& scope = Engine::State().Scopes.Current();
    for (int i = 0; i < 2000; ++i) {
        scope.Set("X\1" + std::to_string(i), LString("v"));
        // A child under each node makes the walk step over 2000 deeper keys.
        scope.Set("X\1" + std::to_string(i) + "\1sub", LString("w"));
    }
    int visited = 0;
    LString key;
    // The empty key asks for the first node and each answer is the next start. Only an empty
    // answer ends the loop.
    for (;;) {
        scope.Set("K", key);
        ui.output.clear();
        Run("W $O(X(K))");
        key = LString(ui.output);
        if (key.IsEmpty())
            break;
        ++visited;
    }
    EXPECT_EQ(visited, 2000);
}

TEST_F(SystemFunctionsTest, TestAndTime) {
    EXPECT_EQ(Eval("$T"), "0");
    Engine::State().Test = 1;
    EXPECT_EQ(Eval("$t"), "1");

    const long double before = platform::ToDayNumber(platform::Now(), true);
    const std::string now = Eval("$H");
    const long double after = platform::ToDayNumber(platform::Now(), true);
    const long double value = Engine::TextToNumber(now);
    // The lower bound allows one millisecond, as a fraction of a day, for a time cut to
    // milliseconds.
    EXPECT_GE(value, before - 1.0L / 86400000);
    EXPECT_LE(value, after);
    EXPECT_NE(now.find('.'), std::string::npos);
    ExpectErrors({{"W $Q", Engine::ErrSyntax}, {"W $Q(1)", Engine::ErrSyntax}});
}

} // namespace
