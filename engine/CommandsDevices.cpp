#include "engine/Commands.h"

#include "base/CodePage.h"
#include "engine/Expression.h"
#include "engine/Names.h"
#include "engine/VariableAccess.h"

namespace Engine {

// C: closes a file device; the console and the page cannot be closed.
CommandResult CommandClose(Interpreter& in) {
    const LString name = EvaluateExpression(in);
    if (EqualNoCase(name.View(), "CON") || EqualNoCase(name.View(), "DOC"))
        in.Raise(ErrRange);
    std::unique_ptr<Device> device = in.Devices.Remove(name.View());
    if (!device)
        in.Raise(ErrNoSuchDevice);
    if (!device->Finish())
        in.Raise(ErrSystem);
    return EndOfSingleArgument(in);
}

// U: `device:R` makes the device the current input, `device:W` the current
// output.
CommandResult CommandUse(Interpreter& in) {
    const LString name = EvaluateExpression(in);
    Device* device = in.Devices.Find(name.View());
    if (!device)
        in.Raise(ErrNoSuchDevice);
    if (!in.NextIs(':'))
        in.RaiseSyntax();
    in.Skip();
    const LString mode = EvaluateExpression(in).UpperCase();
    if (mode.IsEmpty())
        in.Raise(ErrRange);
    const char letter = mode.Data()[0];
    if (letter == 'R')
        in.Devices.SetInput(*device);
    else if (letter == 'W')
        in.Devices.SetOutput(*device);
    else
        in.Raise(ErrRange);
    return EndOfSingleArgument(in);
}

// R: each reference, optionally after `*`, receives a line of the current
// input (with `*`, one character as its decimal code).
CommandResult CommandRead(Interpreter& in) {
    for (;;) {
        bool oneCharacter = false;
        if (in.NextIs('*')) {
            in.Skip();
            oneCharacter = true;
        }
        const LString reference = ReadReference(in, false, false);
        Device& input = in.Devices.Input();
        LString value = input.Read(oneCharacter);
        in.ReadAtEnd = input.AtEnd() ? 1 : 0;
        SetVariable(in, reference, std::move(value));
        if (ReadSeparator(in) != Separator::Comma)
            return Next;
    }
}

} // namespace Engine
