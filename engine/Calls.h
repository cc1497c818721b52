#pragma once

#include "engine/Interpreter.h"

#include <string_view>
#include <vector>

// Calls of labels: from code (the D command and the `~` operator) and from
// the program (Engine::Run).
namespace Engine {

// A call reference: label, label `^` module, or `^` module.
struct TRef {
    LString Label;
    LString Module;
};

TRef ReadCallReference(Interpreter& in);

// `(`, expressions separated by `,`, `)` (a missing `)` at the end of the
// text is accepted; `()` is no argument). Error 7 at a 50th value.
std::vector<LString> ReadCallArguments(Interpreter& in);

// Reads a call reference and its arguments and runs it: a local label in
// the current code (error 1 when there is none), or a label of a module.
// Gives the value the called code gave with Q, or the empty text.
LString CallFromCode(Interpreter& in);

// Runs `code` from `label` (from line 0 for the empty label when it is not
// defined) and sets in.Result. A label written with parentheses gets a new
// scope in which the arguments are bound to its parameters, or to the packed
// list `names` when given. False (nothing run) for an unknown label.
bool RunCode(Interpreter& in, TCode& code, std::string_view label, std::vector<LString> arguments,
             const LString* names);

} // namespace Engine
