#include "engine/Commands.h"

#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/Number.h"

namespace Engine {

// I: conditions separated by `,`; the first false one (its number 0) sets
// $T to 0 and skips the rest of the line without evaluating the others.
CommandResult CommandIf(Interpreter& in) {
    for (;;) {
        const LString condition = EvaluateExpression(in);
        if (TextToNumber(condition.View()) == 0) {
            in.Test = 0;
            return EndOfLine;
        }
        if (ReadSeparator(in) != Separator::Comma) {
            in.Test = 1;
            return Next;
        }
    }
}

// E: the rest of the line runs when the last I failed. A second space
// separates it from the next command.
CommandResult CommandElse(Interpreter& in) {
    if (in.AtEnd())
        return EndOfLine;
    if (in.Take() != ' ')
        in.Raise(ErrSyntax);
    return in.Test == 0 ? Next : EndOfLine;
}

// G: continues at a label of the current code; what follows the name is
// dropped.
CommandResult CommandGoTo(Interpreter& in) {
    const LString name = ReadName(in, false, false);
    const LCaption* caption = in.CurrentLabels ? in.CurrentLabels->Find(name.View()) : nullptr;
    if (!caption || !in.CurrentCode)
        in.Raise(ErrLabelNotFound);
    in.CurrentLine = caption->Line;
    // A label after the last kept line refers to no text.
    if (caption->Line < in.CurrentCode->LineCount())
        in.LoadText(in.CurrentCode->LineText(caption->Line));
    else
        in.LoadText(LString());
    return Jump;
}

} // namespace Engine
