#include "engine/Calls.h"
#include "engine/Commands.h"
#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/VariableAccess.h"

namespace Engine {

// S: assignments `reference=expression` separated by `,`; `$Z` names go to
// their setters.
CommandResult CommandSet(Interpreter& in) {
    for (;;) {
        const int begin = in.Consumed();
        const LString reference = ReadReference(in, true, false);
        if (!in.NextIs('='))
            in.RaiseSyntax();
        in.Skip();
        LString value = EvaluateExpression(in);
        // A `$` name without setter is reported at the start of the reference.
        in.NameMark = begin;
        SetVariable(in, reference, std::move(value));
        if (ReadSeparator(in) != Separator::Comma)
            return Next;
    }
}

// Q: leaves the code being run, giving the value of its expression.
CommandResult CommandQuit(Interpreter& in) {
    if (in.AtEnd() || in.NextIs(' ')) {
        if (!in.AtEnd())
            in.Skip();
        in.Result = LString();
        return Quit;
    }
    LString value = EvaluateExpression(in);
    if (!in.AtEnd() && in.Take() != ' ')
        in.Raise(ErrSyntax);
    in.Result = std::move(value);
    return Quit;
}

// D: calls separated by `,`; their values are dropped.
CommandResult CommandDo(Interpreter& in) {
    for (;;) {
        CallFromCode(in);
        switch (ReadSeparator(in)) {
        case Separator::End:
            return EndOfLine;
        case Separator::Space:
            return Next;
        case Separator::Comma:
            break;
        }
    }
}

// ZR: back to the root scope.
CommandResult CommandResetScopes(Interpreter& in) {
    in.Scopes.ResetToRoot();
    if (in.AtEnd())
        return EndOfLine;
    if (in.Take() != ' ')
        in.Raise(ErrSyntax);
    return Next;
}

} // namespace Engine
