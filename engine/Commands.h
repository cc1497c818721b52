#pragma once

#include "engine/Interpreter.h"

// Commands: the step that reads a command letter and its condition, the
// loops over commands and lines, and the handlers.
namespace Engine {

using CommandHandler = CommandResult (*)(Interpreter& in);

struct CommandEntry {
    char letter;
    CommandHandler handler;
};

// The main table (W S F Q D I E G O C U R K) and the Z table (R), in their
// order, each ended by a 0 entry. A null handler is a command still to come;
// like an unknown letter it raises error 0.
extern const CommandEntry MainCommands[];
extern const CommandEntry ZCommands[];

// Reads and runs one command of the text.
CommandResult CommandStep(Interpreter& in);
// Runs the commands of the text until one gives a result other than Next.
CommandResult CommandLoop(Interpreter& in);
// Runs the current code from the current line; gives Result after Q, else
// the empty text at the end of the code.
LString LineLoop(Interpreter& in);

// What follows an argument of a list-taking command. Any byte other than a
// space or a comma is consumed and raises error 0.
enum class Separator { End, Space, Comma };
Separator ReadSeparator(Interpreter& in);

// The handlers built so far.
CommandResult CommandWrite(Interpreter& in);       // W
CommandResult CommandSet(Interpreter& in);         // S
CommandResult CommandQuit(Interpreter& in);        // Q
CommandResult CommandDo(Interpreter& in);          // D
CommandResult CommandResetScopes(Interpreter& in); // ZR

} // namespace Engine
