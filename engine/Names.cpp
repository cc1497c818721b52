/*
 * Reads names, references and quoted literals by consuming the interpreter's text from the front.
 * ReadReference starts with ReadName, and both call the expression evaluator for indirect names
 * and subscripts. Errors are placed by Mark and the consumed offset, so the order of marking and
 * skipping decides which text an error selects.
 */
#include "engine/Names.h"

#include "engine/Expression.h"

namespace Engine {

LString ReadName(Interpreter& in, bool allowCaret, bool allowDollar) {
    in.NameMark = in.Consumed();
    in.MarkHere();
    if (in.AtEnd())
        in.Raise(ErrSyntax);
    if (in.Peek() == '@') {
        in.Skip();
        LString name = EvaluatePrimary(in);
        // The closing `@` is optional. The evaluated text is returned as it is, without the checks
        // a written name goes through below.
        if (in.NextIs('@'))
            in.Skip();
        return name;
    }
    const int begin = in.Consumed();
    const char prefix = in.Peek();
    if (prefix == '^' || prefix == '$') {
        if (!(prefix == '^' ? allowCaret : allowDollar))
            in.RaiseSyntax();
        in.Skip();
    }
    if (in.AtEnd())
        in.Raise(ErrSyntax);
    const char first = in.Peek();
    if (!IsAsciiLetter(first) && first != '%')
        in.RaiseSyntax();
    in.Skip();
    // `%` counts only as the first character, and may stand alone as a name.
    while (!in.AtEnd() && (IsAsciiLetter(in.Peek()) || IsAsciiDigit(in.Peek())))
        in.Skip();
    return LString(in.Text().Data() + begin, in.Consumed() - begin);
}

LString ReadReference(Interpreter& in, bool allowDollar, bool allowEmptyLastSubscript) {
    LString reference = ReadName(in, true, allowDollar);
    if (!in.NextIs('('))
        return reference;
    in.Skip();
    for (;;) {
        const int begin = in.Consumed();
        LString subscript = EvaluateExpression(in);
        if (subscript.IsEmpty() && (!allowEmptyLastSubscript || in.NextIs(','))) {
            // Evaluating the subscript may have moved Mark; setting it back places the error at
            // the start of this subscript.
            in.Mark = begin;
            in.Raise(ErrEmptySubscript);
        }
        // Checked before appending, with 1 for the separator. `^A(1,2)` becomes `^A`, byte 1, `1`,
        // byte 1, `2`.
        in.CheckLength(static_cast<long long>(reference.Length()) + 1 + subscript.Length());
        reference += TVariables::Separator;
        reference += subscript;
        if (in.AtEnd())
            in.Raise(ErrSyntax);
        const char c = in.Take();
        if (c == ')')
            return reference;
        if (c != ',')
            in.Raise(ErrSyntax);
    }
}

LString ReadStringLiteral(Interpreter& in) {
    in.MarkHere();
    const std::string_view rest = in.Rest();
    LString value;
    size_t at = 1;
    for (;;) {
        const size_t quote = rest.find('"', at);
        if (quote == std::string_view::npos) {
            in.Skip(static_cast<int>(rest.size()));
            in.Raise(ErrSyntax);
        }
        value.Append(rest.data() + at, static_cast<int>(quote - at));
        // For `"a""b"` the quote at 2 is followed by another, so one quote is added and the search
        // goes on at 4; the quote at 5 ends the literal, giving `a"b` and 6 bytes consumed.
        if (quote + 1 < rest.size() && rest[quote + 1] == '"') {
            value += '"';
            at = quote + 2;
            continue;
        }
        in.Skip(static_cast<int>(quote + 1));
        return value;
    }
}

void SkipArgument(Interpreter& in) {
    while (!in.AtEnd()) {
        const char c = in.Take();
        if (c == ' ')
            return;
        if (c == '"') {
            // A doubled quote needs no special case: it closes one stretch and opens the next at
            // once. An unclosed stretch takes the rest of the text without an error.
            const size_t quote = in.Rest().find('"');
            in.Skip(quote == std::string_view::npos ? in.Remaining() : static_cast<int>(quote) + 1);
        }
    }
}

} // namespace Engine
