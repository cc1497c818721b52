#pragma once

#include "engine/Interpreter.h"

// The primaries that start with `$`: `$Z` names from a table, one-letter
// functions `$x(` and one-letter system variables `$x`.
namespace Engine {

// The local variable that `S $ZSYS("SHOWUSERTAG")=value` sets in the current
// scope; the page scanner places errors inside user tags by it.
inline constexpr char ShowUserTagVariable[] = "$SHOWUSERTAG";

// Reads the `$` primary at the front of the text.
LString EvaluateSystemName(Interpreter& in);
// Assigns a `$` reference (the S command): the whole reference upper-cased,
// a `$Z` name with a setter, which receives the subscripts (joined by byte
// 1) and the value. Other names raise error 0 at NameMark.
void AssignSystemName(Interpreter& in, const LString& reference, const LString& value);

// $ZE starts programs unless this is turned off (the fuzz targets do, so
// that random code cannot run commands); then $ZE raises error 6.
void AllowProgramStart(bool allowed);

// A getter reads its own arguments, if any, from the text that follows.
using SystemGetter = LString (*)(Interpreter& in);
using SystemSetter = void (*)(Interpreter& in, const LString& subscripts, const LString& value);
// A one-letter function reads its arguments and the closing parenthesis.
using SystemFunction = LString (*)(Interpreter& in);

struct SystemNameEntry {
    const char* name; // upper case, without `$Z`
    SystemGetter get;
    SystemSetter set;
};
struct SystemFunctionEntry {
    char letter;
    SystemFunction function;
};
struct SystemVariableEntry {
    char letter;
    SystemGetter get;
};

// The tables in their order, each ended by an entry with a null name or a
// 0 letter. A name without getter (SYS) cannot be read.
extern const SystemNameEntry SystemNames[];
extern const SystemFunctionEntry SystemFunctions[];
extern const SystemVariableEntry SystemVariables[];

} // namespace Engine
