#include "engine/Commands.h"

#include "engine/Expression.h"
#include "engine/Limits.h"
#include "engine/Names.h"
#include "engine/Number.h"
#include "engine/VariableAccess.h"

#include <cmath>

namespace Engine {
namespace {

// The value the text of `value` reads back as, which is what the end test
// compares: with fractional steps the raw sum drifts from the texts the loop
// shows. An integer of fewer than 18 digits is its own text.
long double ReadBack(long double value, const LString& text) {
    if (value == std::trunc(value) && std::fabs(value) < 1e17L)
        return value;
    return TextToNumber(text.View());
}

// Assigns the number's text to the loop variable; gives its read-back value.
long double AssignLoopValue(Interpreter& in, const LString& variable, long double value) {
    LString text = FormatNumber(value);
    const long double readBack = ReadBack(value, text);
    SetVariable(in, variable, std::move(text));
    return readBack;
}

// The variable's value plus the step, assigned; gives its read-back value. A
// local or `%` variable is changed where it is stored, as SetVariable would.
long double StepLoopValue(Interpreter& in, const LString& variable, long double step) {
    const char prefix = variable.IsEmpty() ? 0 : variable.Data()[0];
    if (prefix == '^' || prefix == '$')
        return AssignLoopValue(in, variable, TextToNumber(GetVariable(in, variable).View()) + step);
    TVariables& scope = prefix == '%' ? in.Scopes.Root() : in.Scopes.Current();
    LString* text = scope.MutableValue(variable.View());
    if (!text)
        in.Raise(ErrUndefined);
    const long double value = TextToNumber(text->View()) + step;
    if (!FormatNumberText(value, *text))
        in.Raise(ErrRange);
    return ReadBack(value, *text);
}

} // namespace

// F: `reference=start:step[:end]` or nothing, then the rest of the line as
// the body, run until the end test fails, a Q or a G in the body, or the
// cancel check.
CommandResult CommandFor(Interpreter& in) {
    // The body runs a command loop inside this one.
    const DepthGuard depth(in, in.CallDepth, in.CallLimit);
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
    uint64_t generation = in.TextGeneration();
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
            value = StepLoopValue(in, variable, step);
    }
}

} // namespace Engine
