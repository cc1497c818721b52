/*
 * Computes the one-letter functions and $T. A function starts behind the parenthesis that
 * EvaluateSystemName has skipped, reads its arguments from left to right and consumes the closing
 * parenthesis before it works out the result. $E and $P share OptionalRange but give negative
 * bounds different meanings, so the range is handed over as written and each function adjusts it.
 * Byte positions count from 1.
 */
#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/SystemArguments.h"
#include "engine/SystemHandlers.h"
#include "engine/VariableAccess.h"

#include <climits>

// The one-letter functions and system variables.
namespace Engine {
namespace {

// The optional `from` and `to` arguments of $E and $P, then the closing
// parenthesis.
struct Range {
    int from = 1;
    int to = 0;
    // Keeps a missing `to` apart from a written 0: $E gives one byte for the first and an empty
    // text for the second.
    bool hasTo = false;
};

Range OptionalRange(Interpreter& in) {
    Range range;
    if (MoreArguments(in)) {
        range.from = IntegerArgument(in);
        if (MoreArguments(in)) {
            range.to = IntegerArgument(in);
            range.hasTo = true;
        }
    }
    CloseArguments(in);
    return range;
}

} // namespace

LString FunctionExtract(Interpreter& in) {
    const LString text = TextArgument(in);
    const Range range = OptionalRange(in);
    long long from = range.from;
    long long to = range.to;
    const bool hasTo = range.hasTo;
    // A from below 1 counts as 1, so nothing before the text is read.
    if (from < 1)
        from = 1;
    // With HELLO, from 2 alone gives E, 2 to -1 gives ELLO, and 2 to 0 gives nothing. `from` is
    // already raised to 1 here, so from 0 without a `to` gives H.
    if (!hasTo)
        to = from;
    else if (to < 0)
        to = text.Length();
    if (to < from || from > text.Length())
        return LString();
    return text.SubString(static_cast<int>(from), static_cast<int>(to - from + 1));
}

LString FunctionCharacter(Interpreter& in) {
    LString bytes;
    do {
        const int32_t code = IntegerArgument(in);
        // 0 is allowed and adds a zero byte to the result, so the text may hold any byte value.
        if (code < 0 || code > 255)
            in.Raise(ErrRange);
        bytes += static_cast<char>(code);
    } while (MoreArguments(in));
    CloseArguments(in);
    return bytes;
}

LString FunctionLength(Interpreter& in) {
    const LString text = TextArgument(in);
    // One argument asks for the length in bytes, two for the number of fields the separator makes.
    if (!MoreArguments(in)) {
        CloseArguments(in);
        return LString(text.Length());
    }
    const LString separator = TextArgument(in);
    CloseArguments(in);
    return LString(text.FieldCount(separator));
}

LString FunctionPiece(Interpreter& in) {
    const LString text = TextArgument(in);
    if (!MoreArguments(in))
        in.RaiseSyntax();
    const LString separator = TextArgument(in);
    const Range range = OptionalRange(in);
    int from = range.from;
    int to = range.to;
    const bool hasTo = range.hasTo;
    // A negative from or to means the largest integer.
    if (from < 0)
        from = INT_MAX;
    // A missing `to` copies the adjusted `from`, so from 2 alone asks for field 2 only. A `from`
    // of 0 reaches Fields unchanged.
    if (!hasTo)
        to = from;
    else if (to < 0)
        to = INT_MAX;
    return text.Fields(separator, from, to);
}

LString FunctionAscii(Interpreter& in) {
    const LString text = TextArgument(in);
    int position = 1;
    if (MoreArguments(in))
        position = IntegerArgument(in);
    CloseArguments(in);
    // An empty text ends here too, because the default position 1 is already past its length 0.
    if (position < 1 || position > text.Length())
        return LString("-1");
    // Without the unsigned step, a byte such as 0xE4 could come out as -28 instead of 228 where
    // char is signed.
    return LString(static_cast<int>(static_cast<unsigned char>(text[position])));
}

LString FunctionData(Interpreter& in) {
    const LString reference = ReadReference(in, false, false);
    CloseArguments(in);
    return LString(DataOf(in, reference));
}

LString FunctionOrder(Interpreter& in) {
    const LString reference = ReadReference(in, false, true);
    CloseArguments(in);
    return NextSubscript(in, reference);
}

LString VariableTest(Interpreter& in) {
    return LString(in.Test);
}

} // namespace Engine
