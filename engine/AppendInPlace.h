#pragma once

#include "engine/Interpreter.h"

namespace Engine {

// The assignment `S X=X_a_b...`, where X is an unsubscripted local or `%`
// variable that has a value and every appended operand is a string literal,
// a number literal or an unsubscripted variable, appends to X's value where
// it is stored instead of copying it first, so building a long text stays
// linear. Such operands have no side effects, so the result, the errors and
// their places are those of the ordinary evaluation; an error leaves X as it
// was. The text is at the start of the expression. True when it was done
// (the expression consumed); false, with nothing consumed, otherwise.
bool AppendInPlace(Interpreter& in, const LString& target);

} // namespace Engine
