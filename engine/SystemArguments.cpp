/*
 * Small steps for reading an argument list straight from the interpreter. The usual order is
 * OpenArguments, an argument, MoreArguments before each further one, then CloseArguments, as
 * MoreArguments leaves the `)` in place.
 */
#include "engine/SystemArguments.h"

#include "engine/Expression.h"

namespace Engine {

void OpenArguments(Interpreter& in) {
    if (!in.NextIs('('))
        in.RaiseSyntax();
    in.Skip();
}

bool EmptyArguments(Interpreter& in) {
    if (!in.NextIs(')'))
        return false;
    in.Skip();
    return true;
}

bool MoreArguments(Interpreter& in) {
    if (in.NextIs(',')) {
        in.Skip();
        return true;
    }
    if (in.NextIs(')'))
        return false;
    // Has to throw, since there is no result to return here.
    in.RaiseSyntax();
}

void CloseArguments(Interpreter& in) {
    if (!in.NextIs(')'))
        in.RaiseSyntax();
    in.Skip();
}

LString TextArgument(Interpreter& in) {
    return EvaluateExpression(in);
}

int32_t IntegerArgument(Interpreter& in) {
    return EvaluateInteger(in);
}

LString SingleTextArgument(Interpreter& in) {
    OpenArguments(in);
    LString text = TextArgument(in);
    CloseArguments(in);
    return text;
}

} // namespace Engine
