#include "engine/AppendInPlace.h"
#include "engine/Calls.h"
#include "engine/Commands.h"
#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/VariableAccess.h"

namespace Engine {

CommandResult EndOfSingleArgument(Interpreter& in) {
    if (in.AtEnd())
        return EndOfLine;
    if (in.Take() != ' ')
        in.Raise(ErrSyntax);
    return Next;
}

// S: assignments `reference=expression` separated by `,`; `$Z` names go to
// their setters.
CommandResult CommandSet(Interpreter& in) {
    for (;;) {
        const int begin = in.Consumed();
        const LString reference = ReadReference(in, true, false);
        if (!in.NextIs('='))
            in.RaiseSyntax();
        in.Skip();
        if (!AppendInPlace(in, reference)) {
            LString value = EvaluateExpression(in);
            // A `$` name without setter is reported at the start of the reference.
            in.NameMark = begin;
            SetVariable(in, reference, std::move(value));
        }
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

// K: without argument, the variables of the current scope; else each
// reference with its descendants (a table name without subscripts drops the
// table and its file).
CommandResult CommandKill(Interpreter& in) {
    if (in.AtEnd() || in.NextIs(' ')) {
        if (!in.AtEnd())
            in.Skip();
        KillLocals(in);
        return Next;
    }
    for (;;) {
        const LString reference = ReadReference(in, false, false);
        KillVariable(in, reference);
        if (ReadSeparator(in) != Separator::Comma)
            return Next;
    }
}

// ZR: back to the root scope.
CommandResult CommandResetScopes(Interpreter& in) {
    in.Scopes.ResetToRoot();
    return EndOfSingleArgument(in);
}

} // namespace Engine
