#include "engine/Commands.h"

#include "engine/Expression.h"
#include "engine/Limits.h"
#include "engine/Names.h"
#include "engine/Number.h"
#include "engine/VariableAccess.h"

namespace Engine {
namespace {

// Assigns the number's text to the loop variable and gives the value that
// text reads back as, which is what the end test compares: with fractional
// steps the raw sum drifts from the texts the loop shows.
long double AssignLoopValue(Interpreter& in, const LString& variable, long double value) {
    LString text = FormatNumber(value);
    const long double readBack = TextToNumber(text.View());
    SetVariable(in, variable, std::move(text));
    return readBack;
}

} // namespace

// F: `reference=start:step[:end]` or nothing, then the rest of the line as
// the body, run until the end test fails, a Q or a G in the body, or the
// cancel check.
CommandResult CommandFor(Interpreter& in) {
    // The body runs a command loop inside this one.
    const DepthGuard depth(in, in.CallDepth, MaxCallDepth);
    LString variable;
    bool hasVariable = false;
    bool hasEnd = false;
    long double value = 0;
    long double step = 0;
    long double end = 0;
    if (in.AtEnd() || in.NextIs(' ')) {
        if (!in.AtEnd())
            in.Skip();
    } else {
        variable = ReadReference(in, false, false);
        hasVariable = true;
        if (!in.NextIs('='))
            in.RaiseSyntax();
        in.Skip();
        value = AssignLoopValue(in, variable, TextToNumber(EvaluateExpression(in).View()));
        if (!in.NextIs(':'))
            in.RaiseSyntax();
        in.Skip();
        step = TextToNumber(EvaluateExpression(in).View());
        if (in.NextIs(':')) {
            in.Skip();
            end = TextToNumber(EvaluateExpression(in).View());
            hasEnd = true;
        }
        if (!in.AtEnd() && in.Take() != ' ')
            in.Raise(ErrSyntax);
    }

    // The body is the rest of this line. A G in a nested F can load another
    // line and leave this loop running on it; the body then comes from the
    // copy of this line.
    const int body = in.Consumed();
    unsigned generation = in.TextGeneration();
    LString line;
    bool lineKept = false;
    if (in.CurrentCode) {
        line = in.Text();
        lineKept = true;
    }
    for (;;) {
        if (hasEnd && !(step > 0 ? value <= end : value >= end))
            return EndOfLine;
        const CommandResult result = CommandLoop(in);
        if (result == Quit)
            return EndOfLine;
        if (result == Jump)
            return Next;
        if (result != EndOfLine)
            in.Raise(ErrBadResult);
        if (in.TextGeneration() != generation) {
            if (!lineKept)
                in.Raise(ErrBadResult);
            in.LoadText(line);
            generation = in.TextGeneration();
        }
        in.SeekTo(body);
        if (hasVariable)
            value = AssignLoopValue(in, variable,
                                    TextToNumber(GetVariable(in, variable).View()) + step);
    }
}

} // namespace Engine
