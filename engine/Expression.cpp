/*
 * Evaluates expressions by recursive descent straight from the interpreter's text, without
 * building a tree. Each level gets its operands from a tighter level, loops over its own operators
 * and stops at the first character that is not one of them, leaving it unread for its caller.
 * Intermediate results are texts, so arithmetic converts to a number and back at each step.
 */
#include "engine/Expression.h"

#include "engine/Calls.h"
#include "engine/Limits.h"
#include "engine/Names.h"
#include "engine/Number.h"
#include "engine/Pattern.h"
#include "engine/SystemNames.h"
#include "engine/VariableAccess.h"

#include <cmath>

// Five levels, loosest first: `_ & !`; comparisons, whose right operand is a
// term; `+ -`; `* / \ #`; primaries. Operators of one level associate to the
// left.
namespace Engine {
namespace {

long double NumberOf(const LString& text) {
    return TextToNumber(text.View());
}

// The limit is the same on both sides of zero, so -2147483648 is already out of range.
constexpr long double IntegerRange = 2147483647.0L;

LString IntegerQuotient(Interpreter& in, const LString& a, const LString& b) {
    const long double divisor = NumberOf(b);
    if (divisor == 0)
        in.Raise(ErrDivisionByZero);
    int64_t quotient;
    // The quotient is held in 64 bits but limited to the 32-bit range: 2147483648\1 raises
    // ErrRange.
    if (!TruncateRounded(NumberOf(a) / divisor, quotient) || quotient > 2147483647 ||
        quotient < -2147483647)
        in.Raise(ErrRange);
    return LString(static_cast<long long>(quotient));
}

// Level 4.
LString Term(Interpreter& in) {
    LString a = EvaluatePrimary(in);
    while (!in.AtEnd()) {
        const char op = in.Peek();
        if (op == '*') {
            in.Skip();
            const LString b = EvaluatePrimary(in);
            a = FormatNumber(NumberOf(a) * NumberOf(b));
        } else if (op == '/') {
            in.Skip();
            const LString b = EvaluatePrimary(in);
            const long double divisor = NumberOf(b);
            if (divisor == 0)
                in.Raise(ErrDivisionByZero);
            a = FormatNumber(NumberOf(a) / divisor);
        } else if (op == '\\') {
            in.Skip();
            const LString b = EvaluatePrimary(in);
            a = IntegerQuotient(in, a, b);
        } else if (op == '#') {
            in.Skip();
            // The left operand is truncated and checked before the right one is read, so its range
            // error comes first.
            const long double x = std::trunc(NumberOf(a));
            // Written as a negated `<=` so that NaN, for which each comparison is false, is
            // refused too.
            if (!(std::fabs(x) <= IntegerRange))
                in.Raise(ErrRange);
            const LString b = EvaluatePrimary(in);
            const long double y = std::trunc(NumberOf(b));
            if (!(std::fabs(y) <= IntegerRange))
                in.Raise(ErrRange);
            // Tested after truncation: a divisor of 0.5 has become 0 here and counts as division
            // by zero.
            if (y == 0)
                in.Raise(ErrDivisionByZero);
            // The remainder takes the sign of the left operand: -7#3 gives -1 and 7.9#-3 gives 1.
            a = LString(static_cast<long long>(x) % static_cast<long long>(y));
        } else {
            break;
        }
    }
    return a;
}

// Level 3.
LString Sum(Interpreter& in) {
    // For 2+3*4-1 the terms are 2, 12 and 1, so `a` goes from 2 to 14 to 13.
    LString a = Term(in);
    while (!in.AtEnd()) {
        const char op = in.Peek();
        if (op != '+' && op != '-')
            break;
        in.Skip();
        const LString b = Term(in);
        a = FormatNumber(op == '+' ? NumberOf(a) + NumberOf(b) : NumberOf(a) - NumberOf(b));
    }
    return a;
}

// Level 2.
LString Comparison(Interpreter& in) {
    LString a = Sum(in);
    while (!in.AtEnd()) {
        char op = in.Peek();
        bool negate = false;
        if (op == '\'') {
            // An apostrophe with nothing behind it is a syntax error; past this test PeekAt(1) has
            // a character to look at.
            if (in.Remaining() == 1)
                in.RaiseSyntax();
            const char next = in.PeekAt(1);
            // No negated comparison follows, so the apostrophe stays unread for the caller.
            if (next != '<' && next != '>' && next != '=' && next != '?')
                break;
            in.Skip();
            op = next;
            negate = true;
        }
        bool result;
        if (op == '<' || op == '>') {
            in.Skip();
            const LString b = Term(in);
            result = op == '<' ? NumberOf(a) < NumberOf(b) : NumberOf(a) > NumberOf(b);
        } else if (op == '=') {
            in.Skip();
            const LString b = Term(in);
            // Equality compares texts while `<` and `>` compare numbers: the string "01" does not
            // equal 1.
            result = a == b;
        } else if (op == '?') {
            in.Skip();
            // MatchPattern reads the pattern from the text itself; it is not evaluated as an
            // operand.
            result = MatchPattern(in, a.View());
        } else {
            break;
        }
        // The outcome is the left operand of the next comparison: 3>2>1 becomes 1>1 and gives 0.
        a = TruthText(result != negate);
    }
    return a;
}

// Level 1.
LString Expression(Interpreter& in) {
    // As the three operators share a level, 1!0&0 is read as (1!0)&0 and gives 0.
    LString a = Comparison(in);
    while (!in.AtEnd()) {
        const char op = in.Peek();
        if (op != '_' && op != '&' && op != '!')
            break;
        in.Skip();
        const LString b = Comparison(in);
        if (op == '_') {
            // The sum is taken in long long so that it cannot overflow int, and checked before `a`
            // grows.
            in.CheckLength(static_cast<long long>(a.Length()) + b.Length());
            a += b;
        } else if (op == '&') {
            // Both operands have been evaluated by now, so a call on the right takes effect even
            // when the left side is 0.
            a = TruthText(NumberOf(a) != 0 && NumberOf(b) != 0);
        } else {
            a = TruthText(NumberOf(a) != 0 || NumberOf(b) != 0);
        }
    }
    return a;
}

// The caller has seen a digit, so the literal is not empty and literal[0] exists.
LString NumberLiteral(Interpreter& in) {
    const int begin = in.Consumed();
    while (!in.AtEnd() && IsAsciiDigit(in.Peek()))
        in.Skip();
    bool integer = true;
    if (in.NextIs('.')) {
        integer = false;
        in.Skip();
        while (!in.AtEnd() && IsAsciiDigit(in.Peek()))
            in.Skip();
    }
    const std::string_view literal = in.Text().View().substr(
        static_cast<size_t>(begin), static_cast<size_t>(in.Consumed() - begin));
    // A plain integer without leading zeros is its own text.
    if (integer && literal.size() <= 18 && (literal[0] != '0' || literal.size() == 1))
        return LString(literal);
    // Fractions, leading zeros and integers over 18 digits take the form that FormatNumber gives:
    // 007 becomes 7.
    return FormatNumber(TextToNumber(literal));
}

} // namespace

LString FormatNumber(long double value) {
    LString text;
    if (!FormatNumberText(value, text))
        RaiseError(ErrRange);
    return text;
}

LString EvaluateExpression(Interpreter& in) {
    LString value = Expression(in);
    in.MarkHere();
    return value;
}

LString EvaluatePrimary(Interpreter& in) {
    in.MarkHere();
    // Parentheses and unary operators recurse through here, so this one guard covers both kinds of
    // nesting.
    const DepthGuard nesting(in, in.Nesting, in.NestingLimit);
    if (in.AtEnd())
        in.Raise(ErrSyntax);
    const char c = in.Peek();
    if (c == '"')
        return ReadStringLiteral(in);
    if (IsAsciiDigit(c))
        return NumberLiteral(in);
    switch (c) {
    case '-':
        in.Skip();
        return FormatNumber(-NumberOf(EvaluatePrimary(in)));
    case '+':
        in.Skip();
        // Unary plus is not idle: it replaces a text by the text of its number.
        return FormatNumber(NumberOf(EvaluatePrimary(in)));
    case '\'':
        in.Skip();
        // Only the next primary is negated: '1=0 is read as ('1)=0 and gives 1.
        return TruthText(NumberOf(EvaluatePrimary(in)) == 0);
    case '(': {
        in.Skip();
        LString value = Expression(in);
        if (!in.NextIs(')'))
            in.RaiseSyntax();
        in.Skip();
        return value;
    }
    case '~':
        in.Skip();
        return CallFromCode(in);
    case '$':
        return EvaluateSystemName(in);
    default: {
        const int begin = in.Consumed();
        const LString reference = ReadReference(in, false, false);
        // Reading the reference can move Mark, so it is set back to the start of the name for
        // GetVariable.
        in.Mark = begin;
        return GetVariable(in, reference);
    }
    }
}

int32_t EvaluateInteger(Interpreter& in) {
    const LString value = EvaluateExpression(in);
    int32_t result;
    // Only the low 32 bits are kept: 4294967297 gives 1.
    if (!WrapToInt32(NumberOf(value), result))
        in.Raise(ErrRange);
    return result;
}

} // namespace Engine
