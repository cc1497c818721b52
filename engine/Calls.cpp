/*
 * Runs a label as a subroutine, either in the current code or in another module, and brings the
 * interpreter back to the caller's text. CallFromCode reads the reference and picks LocalCall or
 * ModuleCall; the latter goes through RunCode, which is also the entry for the program. They share
 * the interpreter's line state, current code, labels and scopes. Arguments are therefore read from
 * the caller's line first, then that line is saved, the called lines run, and the line is
 * restored.
 */
#include "engine/Calls.h"

#include "engine/Commands.h"
#include "engine/Expression.h"
#include "engine/Limits.h"
#include "engine/Modules.h"
#include "engine/Names.h"
#include "engine/VariableAccess.h"

#include <algorithm>

namespace Engine {
namespace {

LString LocalCall(Interpreter& in, const TRef& reference, int referenceStart) {
    // The label is looked up before its arguments are read, so an unknown label raises its error
    // without evaluating any of them.
    const LCaption* caption =
        in.CurrentLabels ? in.CurrentLabels->Find(reference.Label.View()) : nullptr;
    if (!caption || !in.CurrentCode)
        in.Raise(ErrLabelNotFound);
    std::vector<LString> arguments;
    // For a label written without parentheses, a `(` after the call is left unread in the caller's
    // text.
    if (caption->HasParentheses && in.NextIs('('))
        arguments = ReadCallArguments(in);

    // Reading the arguments can move the mark, so it is put back on the call before the depth is
    // checked.
    in.Mark = referenceStart;
    const DepthGuard depth(in, in.CallDepth, in.CallLimit);
    const int scopeDepth = in.Scopes.Depth();
    const TVariables* callerScope = &in.Scopes.Current();
    Interpreter::LineState caller = in.SaveLine();
    // Only a label with parentheses gets its own scope; any other works directly on the caller's
    // variables. The arguments were evaluated before the push, so they saw the caller's scope.
    if (caption->HasParentheses) {
        in.Scopes.Push();
        // Surplus arguments are dropped and parameters without one stay unset: three values for
        // (A,B) bind two, one value binds only A. Items count from 1, arguments from 0.
        const int count =
            std::min(static_cast<int>(arguments.size()), caption->Parameters.ItemCount());
        for (int i = 0; i < count; ++i)
            SetVariable(in, caption->Parameters.Item(i + 1), std::move(arguments[i]));
    }
    in.CurrentLine = caption->Line;
    LString value = LineLoop(in);
    if (caption->HasParentheses)
        in.Scopes.Restore(scopeDepth, callerScope);
    in.RestoreLine(std::move(caller));
    in.MarkHere();
    return value;
}

LString ModuleCall(Interpreter& in, const TRef& reference, int referenceStart) {
    TCode& module = GetModule(reference.Module);
    // This lookup only decides whether arguments are read; whether the label may be run at all is
    // left to RunCode.
    const LCaption* caption = module.FindLabel(reference.Label.View());
    std::vector<LString> arguments;
    if (caption && caption->HasParentheses && in.NextIs('('))
        arguments = ReadCallArguments(in);

    in.Mark = referenceStart;
    TCode* const callerCode = in.CurrentCode;
    const TLabList* const callerLabels = in.CurrentLabels;
    const int callerLineCount = in.LineCount;
    Interpreter::LineState caller = in.SaveLine();
    bool found = false;
    try {
        found = RunCode(in, module, reference.Label.View(), std::move(arguments), nullptr);
    } catch (...) {
        // The caller's text is current again, with the call marked, for a
        // caller that places the module's errors at the call.
        in.CurrentCode = callerCode;
        in.CurrentLabels = callerLabels;
        in.LineCount = callerLineCount;
        in.RestoreLine(std::move(caller));
        in.Mark = referenceStart;
        throw;
    }
    // RunCode leaves CurrentCode null and CurrentLabels on the module, so both must be put back
    // before the caller's line goes on.
    in.CurrentCode = callerCode;
    in.CurrentLabels = callerLabels;
    in.LineCount = callerLineCount;
    in.RestoreLine(std::move(caller));
    // Raised only after the caller's state is back, so that the mark refers to the caller's text
    // and not the module's.
    if (!found) {
        in.Mark = referenceStart;
        in.Raise(ErrLabelNotFound);
    }
    in.MarkHere();
    return in.Result;
}

} // namespace

// Accepts `L`, `L^M` and `^M`; the part not written stays empty, and an empty Module later selects
// the local call.
TRef ReadCallReference(Interpreter& in) {
    TRef reference;
    if (!in.NextIs('^'))
        reference.Label = ReadName(in, false, false);
    if (in.NextIs('^')) {
        in.Skip();
        reference.Module = ReadName(in, false, false);
    }
    return reference;
}

std::vector<LString> ReadCallArguments(Interpreter& in) {
    in.Skip(); // (
    std::vector<LString> arguments;
    if (in.NextIs(')')) {
        in.Skip();
        return arguments;
    }
    for (;;) {
        const int begin = in.Consumed();
        LString value = EvaluateExpression(in);
        // The value over the limit has already been evaluated when it is refused; the mark goes
        // back to where it began.
        if (static_cast<int>(arguments.size()) == MaxArguments) {
            in.Mark = begin;
            in.Raise(ErrRange);
        }
        arguments.push_back(std::move(value));
        if (in.AtEnd())
            return arguments;
        const char c = in.Take();
        if (c == ')')
            return arguments;
        if (c != ',')
            in.Raise(ErrSyntax);
    }
}

LString CallFromCode(Interpreter& in) {
    const int start = in.Consumed();
    const TRef reference = ReadCallReference(in);
    in.Mark = start;
    if (reference.Module.IsEmpty())
        return LocalCall(in, reference, start);
    return ModuleCall(in, reference, start);
}

bool RunCode(Interpreter& in, TCode& code, std::string_view label, std::vector<LString> arguments,
             const LString* names) {
    const LCaption* caption = code.FindLabel(label);
    if (!caption && !label.empty())
        return false;
    const DepthGuard depth(in, in.CallDepth, in.CallLimit);
    const int scopeDepth = in.Scopes.Depth();
    const TVariables* callerScope = &in.Scopes.Current();
    const bool ownScope = caption && caption->HasParentheses;
    if (ownScope) {
        in.Scopes.Push();
        const LString& list = names ? *names : caption->Parameters;
        TVariables& scope = in.Scopes.Current();
        const int count = std::min(static_cast<int>(arguments.size()), list.ItemCount());
        for (int i = 0; i < count; ++i)
            scope.Set(list.Item(i + 1).View(), std::move(arguments[i]));
    }
    in.CurrentLine = caption ? caption->Line : 0;
    in.CurrentCode = &code;
    in.CurrentLabels = &code.Labels();
    in.Result = LineLoop(in);
    if (ownScope)
        in.Scopes.Restore(scopeDepth, callerScope);
    // No code is current once the run ends; a caller that was itself running code has to restore
    // its own.
    in.CurrentCode = nullptr;
    return true;
}

} // namespace Engine
