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
// order, each ended by a 0 entry.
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

// What follows the argument of a single-argument command (C, U, ZR): the
// end of the text gives EndOfLine, a space Next; any other byte is consumed
// and raises error 0.
CommandResult EndOfSingleArgument(Interpreter& in);

// The handlers.
CommandResult CommandWrite(Interpreter& in);       // W
CommandResult CommandSet(Interpreter& in);         // S
CommandResult CommandFor(Interpreter& in);         // F
CommandResult CommandQuit(Interpreter& in);        // Q
CommandResult CommandDo(Interpreter& in);          // D
CommandResult CommandIf(Interpreter& in);          // I
CommandResult CommandElse(Interpreter& in);        // E
CommandResult CommandGoTo(Interpreter& in);        // G
CommandResult CommandOpen(Interpreter& in);        // O
CommandResult CommandClose(Interpreter& in);       // C
CommandResult CommandUse(Interpreter& in);         // U
CommandResult CommandRead(Interpreter& in);        // R
CommandResult CommandKill(Interpreter& in);        // K
CommandResult CommandResetScopes(Interpreter& in); // ZR

} // namespace Engine
