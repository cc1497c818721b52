/*
 * Evaluates expressions through the W command and compares the printed text, or the code and place
 * of the error raised. Tables of cases go through Eval for values and through Expect for errors,
 * and a failing case names its own line. Error columns count from 0 over the whole typed line, so
 * an expression after "W " starts at column 2. One test calls EvaluateInteger directly on loaded
 * text.
 */
#include "EngineFixture.h"

#include "engine/Expression.h"

#include <string>

namespace {

class ExpressionTest : public EngineTest {};

// The value is the printed text, so "1.5" and "1.50" differ here. The test of conditions puts a
// whole command line in expression.
struct ValueCase {
    const char* expression;
    const char* value;
};

// Column and length give the marked part of the line; length 0 marks the end of the line, as in "W
// 1+" at column 4.
struct ErrorCase {
    const char* line;
    int code;
    int column;
    int length;
};

class ExpressionErrors : public EngineTest {
protected:
    void Expect(std::initializer_list<ErrorCase> cases) {
        for (const ErrorCase& c : cases) {
            const MError error = ErrorOf(c.line);
            EXPECT_EQ(error.Code, c.code) << c.line;
            EXPECT_EQ(error.Column, c.column) << c.line;
            EXPECT_EQ(error.Length, c.length) << c.line;
            EXPECT_TRUE(error.File.IsEmpty()) << c.line;
        }
    }
};

// In binary floating point 1-0.9 is slightly less than 0.1, yet the two must compare equal. A tiny
// negative result prints as 0 without a sign, and 1 added to 10^18 is lost in the precision.
TEST_F(ExpressionTest, DecimalArithmeticPrintsWithoutFloatNoise) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"0.1+0.2", "0.3"},
             {"1/3", "0.3333333333333333"},
             {"2/3", "0.6666666666666666"},
             {"1000.1", "1000.1"},
             {"12.5*4", "50"},
             {"1/100", "0.01"},
             {"1-0.9=0.1", "1"},
             {"007", "7"},
             {"1.50", "1.5"},
             {"2.", "2"},
             {"-1/100000000000000000000", "0"},
             {"0.1*3", "0.3"},
             {"1000000000000000000+1", "1000000000000000000"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ExpressionTest, IntegerDivisionAndRemainder) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"10\\3", "3"},
             {"-7\\2", "-3"},
             {"-7#3", "-1"},
             {"7#-3", "1"},
             {"0.9\\0.3", "3"},
             {"2147483647\\1", "2147483647"},
             {"-2147483647\\1", "-2147483647"},
             {"5.9#2.1", "1"},
             {"1\\3", "0"},
             {"-1\\3", "0"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Arithmetic binds tighter than _, so 1+2_3 is 3 joined with 3. Comparisons do as well: 1<2_3 is
// (1<2)_3, or 13, and 1_2<3 is 1_(2<3), or 11. Equal levels run from left to right: 3<2<1 is 0<1.
TEST_F(ExpressionTest, PrecedenceAndAssociativity) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"\"ab\"_1+2", "ab3"},
             {"1+2_3", "33"},
             {"(2<3)+1", "2"},
             {"10-2-3", "5"},
             {"8/2/2", "2"},
             {"1+2*3", "7"},
             {"2*3+4*5", "26"},
             {"1<2_3", "13"},
             {"1_2<3", "11"},
             {"3<2<1", "1"},
             {"-2*3", "-6"},
             {"--2", "2"},
             {"-(1+2)", "-3"},
             {"-2+3", "1"},
             {"(((1)))", "1"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// = compares text, so the strings "1" and "1.0" differ, while the literals 1 and 1.0 have the same
// text. < compares numbers even between strings. For & and ! a value is true when its number is
// not 0, so 0.5 counts as true and "a" as false.
TEST_F(ExpressionTest, ComparisonsAndLogic) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"\"1\"=\"1.0\"", "0"},
             {"1=1.0", "1"},
             {"01=1", "1"},
             {"\"a\"=\"A\"", "0"},
             {"2<10", "1"},
             {"\"2\"<\"10\"", "1"},
             {"2'<3", "0"},
             {"2'>3", "1"},
             {"\"a\"'=\"b\"", "1"},
             {"\"x\"'?1N", "1"},
             {"1&0", "0"},
             {"2&3", "1"},
             {"\"a\"&1", "0"},
             {"0!0", "0"},
             {"0!5", "1"},
             {"0.5&0.5", "1"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// A sign takes the leading number of a string, or 0 if there is none. A doubled quote inside a
// literal stands for one quote.
TEST_F(ExpressionTest, UnaryOperatorsAndLiterals) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"'0", "1"},
             {"'\"abc\"", "1"},
             {"'1", "0"},
             {"'0.5", "0"},
             {"-\"5x\"", "-5"},
             {"+\"3x\"", "3"},
             {"-\"abc\"", "0"},
             {"-0", "0"},
             {"\"\"\"a\"\"\"", "\"a\""},
             {"\"\"", ""},
             {"\"a b\"", "a b"},
             {"$T", "0"},
             {"$t", "0"},
             {"$ZD", "0"},
             {"$zd", "0"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ExpressionTest, ComparisonTakesATermAndLeavesTheRestUnread) {
    // 2<3 gives 1; the level-1 loop stops at +, which W then refuses.
    ui.output.clear();
    const MError error = ErrorOf("W 2<3+1");
    // The 1 is written before the rest of the line is looked at, so it stays in the output.
    EXPECT_EQ(ui.output, "1");
    EXPECT_EQ(error.Code, Engine::ErrSyntax);
    EXPECT_EQ(error.Column, 5);
    EXPECT_EQ(error.Length, 1);
}

TEST_F(ExpressionTest, BothOperandsOfAndAndOrAreEvaluated) {
    // X is undefined and must raise its error although the left operand already decides the
    // result.
    EXPECT_EQ(ErrorOf("W 0&X").Code, Engine::ErrUndefined);
    EXPECT_EQ(ErrorOf("W 1!X").Code, Engine::ErrUndefined);
}

// A count may be exact (3N), a range (2.3N) or open (.N), and 2AaN lets a character be of any of
// the three classes. The twenty-digit counts must not wrap to a small number: one stays out of
// reach, the other works as an upper bound. An empty pattern matches just the empty subject.
TEST_F(ExpressionTest, PatternsMatchWholeSubjects) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"123?3N", "1"},
             {"12?3N", "0"},
             {"1234?3N", "0"},
             {"\"Abc\"?1A.a", "1"},
             {"\"abc\"?1A.a", "0"},
             {"12?2.3N", "1"},
             {"123?2.3N", "1"},
             {"1?2.3N", "0"},
             {"1234?2.3N", "0"},
             {"\"aaaaaaaaaaaa\"?12\"a\"", "1"},
             {"\"aa\"?12\"a\"", "0"},
             {"\"ab12\"?.a.N", "1"},
             {"\"\"?.N", "1"},
             {"\"\"?1N", "0"},
             {"\"x\"?1\"\"", "0"},
             {"\"abab\"?2\"ab\"", "1"},
             {"\"a1\"?2AaN", "1"},
             {"\"a.\"?1a1N", "0"},
             {"\"\xC0\xE0\"?1R1r", "1"},
             {"\"\xE0\"?1R", "0"},
             {"\"1\"?99999999999999999999N", "0"},
             {"\"1\"?1.99999999999999999999N", "1"},
             {"\"\"?", "1"},
             {"\"x\"?", "0"},
         })
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ExpressionTest, WhatFollowsAPatternIsSkippedOrLeft) {
    // After a failed atom the rest of the pattern is consumed.
    EXPECT_EQ(Eval("1?3N1\"x\"2A_\"!\""), "0!");
    // A count with no unit ends the pattern; the byte after it is left.
    EXPECT_EQ(ErrorOf("W 1?1N3Z").Code, Engine::ErrSyntax);
    // A pattern result takes part in comparisons like any other.
    EXPECT_EQ(Eval("1?1N=1"), "1");
}

// The condition is cut to a whole number, so 0.5 is false here although & takes it as true.
// 4294967296 is 2^32 and would be 0 in 32 bits, yet it counts as true. A false condition skips all
// arguments, and the next command still runs.
TEST_F(ExpressionTest, ConditionsAfterColonTruncateWithoutWrapping) {
    for (const ValueCase& c : std::initializer_list<ValueCase>{
             {"W:0.5 \"y\"", ""},
             {"W:-0.5 \"y\"", ""},
             {"W:1.5 \"y\"", "y"},
             {"W:4294967296 \"y\"", "y"},
             {"W:\"abc\" \"y\"", ""},
             {"W:\"2abc\" \"y\"", "y"},
             {"W:0 \"a b\",\"c\" W \"z\"", "z"},
         })
        EXPECT_EQ(Run(c.expression), c.value) << c.expression;
}

TEST_F(ExpressionTest, EvaluateIntegerKeepsTheLow32Bits) {
    Engine::Interpreter& in = Engine::State();
    // 4294967297 is 2^32+1, which leaves 1; 2^31 becomes the lowest 32-bit value, written as a
    // difference because 2147483648 does not fit an int.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"4294967297", 1}, {"-2.7", -2}, {"2147483648", -2147483647 - 1}, {"\"x\"", 0}};
    for (const auto& c : cases) {
        in.LoadText(LString(c.text));
        EXPECT_EQ(Engine::EvaluateInteger(in), c.value) << c.text;
    }
    // 2^63 is one more than a signed 64-bit integer holds, so it is refused instead of being cut.
    in.LoadText(LString("9223372036854775808"));
    EXPECT_THROW(Engine::EvaluateInteger(in), MError);
}

TEST_F(ExpressionErrors, ArithmeticFaultsArePlacedAtTheRightOperand) {
    Expect({
        {"W 1/0", Engine::ErrDivisionByZero, 4, 1},
        {"W 1/-0", Engine::ErrDivisionByZero, 5, 1},
        {"W 5#0", Engine::ErrDivisionByZero, 4, 1},
        {"W 5#0.5", Engine::ErrDivisionByZero, 4, 3},
        {"W 5\\0", Engine::ErrDivisionByZero, 4, 1},
        {"W 4294967296\\1", Engine::ErrRange, 13, 1},
        {"W -2147483648\\1", Engine::ErrRange, 14, 1},
        {"W 5#2147483648", Engine::ErrRange, 4, 10},
        // The left operand of # is checked before the right one is read.
        {"W 2147483648#X", Engine::ErrRange, 2, 11},
    });
}

TEST_F(ExpressionErrors, SyntaxFaults) {
    // An unclosed string is marked from its opening quote to the end of the line; in "ab"" the
    // last two quotes count as one inside the string.
    Expect({
        {"W \"abc", Engine::ErrSyntax, 2, 4},
        {"W \"ab\"\"", Engine::ErrSyntax, 2, 5},
        {"W 1'", Engine::ErrSyntax, 2, 2},
        {"W 1+", Engine::ErrSyntax, 4, 0},
        {"W (1+2", Engine::ErrSyntax, 5, 1},
        {"W (1+2]", Engine::ErrSyntax, 5, 2},
        {"W )", Engine::ErrSyntax, 2, 1},
        {"W $", Engine::ErrSyntax, 2, 1},
        {"W $Q", Engine::ErrSyntax, 2, 2},
        {"W $ZNOSUCH", Engine::ErrSyntax, 4, 6},
        {"W $Q(1)", Engine::ErrSyntax, 2, 3},
        {"W ^", Engine::ErrSyntax, 2, 1},
    });
}

TEST_F(ExpressionErrors, UndefinedVariablesSelectTheReference) {
    // The mark covers the whole reference with its subscripts, so X(1,2) has length 6. An empty
    // subscript is marked on its own.
    Expect({
        {"W X", Engine::ErrUndefined, 2, 1},
        {"W X(1,2)", Engine::ErrUndefined, 2, 6},
        {"W 1+%G", Engine::ErrUndefined, 4, 2},
        {"W A(1,\"\")", Engine::ErrEmptySubscript, 6, 2},
        {"W A(1", Engine::ErrSyntax, 5, 0},
        {"W A(1;", Engine::ErrSyntax, 5, 1},
    });
}

TEST_F(ExpressionErrors, NonFiniteResultsAreOutOfRange) {
    // 5000 digits go beyond a double and give infinity; dividing two such values gives no number
    // at all, which is the same range error.
    const std::string nines(5000, '9');
    EXPECT_EQ(ErrorOf("W " + nines).Code, Engine::ErrRange);
    EXPECT_EQ(ErrorOf("W \"" + nines + "\"*1").Code, Engine::ErrRange);
    EXPECT_EQ(ErrorOf("W \"" + nines + "\"/\"" + nines + "\"").Code, Engine::ErrRange);
    EXPECT_EQ(ErrorOf("W -\"" + nines + "\"").Code, Engine::ErrRange);
    EXPECT_EQ(ErrorOf("W \"" + nines + "\"\\1").Code, Engine::ErrRange);
    EXPECT_EQ(ErrorOf("W \"" + nines + "\"#1").Code, Engine::ErrRange);
    // Comparisons of huge values need no text.
    EXPECT_EQ(Eval("\"" + nines + "\">1"), "1");
}

} // namespace
