/*
 * Runs code text as commands. LineLoop loads a line, CommandLoop repeats CommandStep while the
 * result is Next, and Step picks the handler by letter. Results other than Next travel back up to
 * LineLoop, which ends on Quit, goes on after EndOfLine and resumes after Jump.
 */
#include "engine/Commands.h"

#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/Number.h"

#include <cmath>

namespace Engine {
namespace {

CommandHandler FindHandler(const CommandEntry* table, char letter) {
    for (; table->letter; ++table)
        if (table->letter == letter)
            return table->handler;
    return nullptr;
}

CommandResult Step(Interpreter& in) {
    in.PollCancel();
    in.MarkHere();
    if (in.AtEnd())
        return EndOfLine;
    char letter = FoldAscii(in.Take());
    const CommandEntry* table = MainCommands;
    if (letter == 'Z') {
        if (in.AtEnd())
            in.Raise(ErrSyntax);
        letter = FoldAscii(in.Take());
        table = ZCommands;
    }
    if (!in.AtEnd()) {
        const char c = in.Take();
        if (c == ':') {
            const LString condition = EvaluateExpression(in);
            if (!in.AtEnd() && in.Take() != ' ')
                in.Raise(ErrSyntax);
            // Truncated toward zero, without the 32-bit wrap.
            if (std::trunc(TextToNumber(condition.View())) == 0) {
                SkipArgument(in);
                return Next;
            }
        } else if (c != ' ') {
            in.Raise(ErrSyntax);
        }
    }
    // Looked up after the condition, so an unknown letter raises nothing when its condition is
    // false.
    const CommandHandler handler = FindHandler(table, letter);
    if (!handler)
        in.Raise(ErrSyntax);
    return handler(in);
}

} // namespace

CommandResult CommandStep(Interpreter& in) {
    return AtCurrentPosition(in, [&in] { return Step(in); });
}

CommandResult CommandLoop(Interpreter& in) {
    if (in.AtEnd()) {
        in.PollCancel();
        return EndOfLine;
    }
    CommandResult result;
    do
        result = CommandStep(in);
    while (result == Next);
    return result;
}

LString LineLoop(Interpreter& in) {
    const TCode& code = *in.CurrentCode;
    in.LineCount = code.LineCount();
    if (in.CurrentLine >= in.LineCount)
        return LString();
    for (;;) {
        in.LoadText(code.LineText(in.CurrentLine));
        CommandResult result = CommandLoop(in);
        // CommandGoTo has already set CurrentLine and loaded the label's text, so running on must
        // not load the line again.
        while (result == Jump)
            result = CommandLoop(in);
        if (result == Quit)
            return in.Result;
        if (result != EndOfLine)
            in.Raise(ErrBadResult);
        // Counts from the line a jump has set; a label past the last line therefore ends the code
        // here.
        if (++in.CurrentLine >= in.LineCount)
            return LString();
    }
}

Separator ReadSeparator(Interpreter& in) {
    if (in.AtEnd())
        return Separator::End;
    const char c = in.Take();
    if (c == ' ')
        return Separator::Space;
    if (c != ',')
        in.Raise(ErrSyntax);
    return Separator::Comma;
}

} // namespace Engine
