#pragma once

#include "engine/Interpreter.h"

// Variables by reference text (a name with its class prefix, then byte 1 and
// a subscript for each subscript). `%` names live in the root scope, `^`
// names in the table named by their first field, letters in the current
// scope only.
namespace Engine {

// Assigns; a `$` reference goes to the system-name setters.
void SetVariable(Interpreter& in, const LString& reference, LString value);
// The value; error 3 when it is not defined.
LString GetVariable(Interpreter& in, const LString& reference);
// 0, 1, 10 or 11: the tens digit for a value, the units for descendants.
int DataOf(Interpreter& in, const LString& reference);
// The next subscript at the reference's last level in key order, or the
// empty text when there is none ($O).
LString NextSubscript(Interpreter& in, const LString& reference);
// Removes the variable and its descendants; a table name without
// subscripts drops the whole table and its file.
void KillVariable(Interpreter& in, const LString& reference);
// Removes every variable of the current scope; at the top level, where the
// current scope is the root, the `%` variables stay.
void KillLocals(Interpreter& in);

} // namespace Engine
