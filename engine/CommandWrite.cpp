#include "engine/Commands.h"

#include "engine/Expression.h"

namespace Engine {

// W: items separated by `,`, each `!` (a new line) or an expression whose
// value is written to the current output device. The text may end right
// after the W, but not after a `,`.
CommandResult CommandWrite(Interpreter& in) {
    for (bool first = true;; first = false) {
        if (in.AtEnd()) {
            if (first)
                return EndOfLine;
            in.MarkHere();
            in.Raise(ErrSyntax);
        }
        if (in.NextIs(' ')) {
            in.Skip();
            return Next;
        }
        if (in.NextIs('!')) {
            in.Skip();
            in.ReadAtEnd = 0;
            in.Devices.Output().NewLine();
        } else {
            const LString value = EvaluateExpression(in);
            in.ReadAtEnd = 0;
            WriteText(in.Devices.Output(), value.View());
        }
        switch (ReadSeparator(in)) {
        case Separator::End:
            return EndOfLine;
        case Separator::Space:
            return Next;
        case Separator::Comma:
            break;
        }
    }
}

} // namespace Engine
