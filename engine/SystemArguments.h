#pragma once

#include "engine/Interpreter.h"

// Reading the parenthesised argument lists of the `$` functions. Arguments
// are expressions separated by `,`; a missing `(` or `)`, or a byte other
// than `,` or `)` after an argument, raises error 0.
namespace Engine {

// Consumes the `(` that opens the list.
void OpenArguments(Interpreter& in);
// For a list whose arguments are all optional: true (and consumed) when
// the list is `()`.
bool EmptyArguments(Interpreter& in);
// After an argument: true when a `,` follows (consumed, another argument
// comes), false when the `)` follows (not consumed).
bool MoreArguments(Interpreter& in);
// Consumes the `)` that closes the list.
void CloseArguments(Interpreter& in);

// One argument as text, or as an integer (EvaluateInteger).
LString TextArgument(Interpreter& in);
int32_t IntegerArgument(Interpreter& in);

// `(` text `)`: the one text argument of a function.
LString SingleTextArgument(Interpreter& in);

} // namespace Engine
