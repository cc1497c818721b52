/*
 * Keeps the one interpreter and turns failures into located errors: Raise builds an MError, Locate
 * fills in where the run stood, and the throw unwinds to whoever catches it. Reset and FitToStack
 * prepare the state for a run on the calling thread.
 */
#include "engine/Interpreter.h"

#include "engine/Limits.h"
#include "platform/StackSize.h"

#include <algorithm>

namespace Engine {

Interpreter& State() {
    static Interpreter interpreter;
    return interpreter;
}

void RaiseError(int code, const LString& extra) {
    State().Raise(code, extra);
}

void Interpreter::Raise(int code, const LString& extra) {
    // The message is made before the devices are reset, so a system error
    // keeps the description of its own failure.
    MError error(code, extra);
    Locate(error);
    throw error;
}

void Interpreter::RaiseSyntax() {
    // Taking the offending byte first makes it count in the error's length.
    if (!AtEnd())
        Skip();
    Raise(ErrSyntax);
}

void Interpreter::Locate(MError& error) {
    Devices.Reset();
    if (CurrentCode && CurrentLine >= 0 && CurrentLine < CurrentCode->LineCount()) {
        error.File = CurrentCode->Name();
        error.Line = CurrentCode->SourceLine(CurrentLine) + CurrentCode->FirstLine();
        error.Column = CurrentCode->Column(CurrentLine) + Mark;
    } else {
        error.File = LString();
        error.Line = 0;
        error.Column = Mark;
    }
    // Mark can lie beyond the consumed offset, for instance after LoadText, which sets only the
    // offset back to 0; the length is then 0.
    error.Length = std::max(0, Consumed() - Mark);
    error.Located = true;
    // This comes last, because file, line and column above are read through the pointer.
    CurrentCode = nullptr;
}

void Interpreter::CheckLength(long long length) {
    if (length > MaxTextLength)
        Raise(ErrTooLarge);
}

void Interpreter::PollCancel() {
    if (Cancel && Cancel())
        Raise(ErrCancelled);
}

void Interpreter::FitToStack() {
    // Without a known stack, the limits of a small one and no floor.
    constexpr size_t UnknownStack = size_t{512} << 10;
    const void* frame = __builtin_frame_address(0);
    const size_t below = platform::StackBelow(frame);
    const size_t stack = std::min(below ? below : UnknownStack, MaxEngineStack);
    const DepthLimits limits = LimitsForStack(stack);
    CallLimit = limits.Calls;
    NestingLimit = limits.Nesting;
    // Half of the reserve stays free below the floor, so raising the error still has stack to run
    // on.
    StackFloor = below ? reinterpret_cast<uintptr_t>(frame) - stack + limits.Reserve / 2 : 0;
}

void Interpreter::Reset() {
    FitToStack();
    Devices.Reset();
    Scopes.Recreate();
    LoadText(LString());
    Mark = 0;
    NameMark = 0;
    CurrentCode = nullptr;
    CurrentLabels = nullptr;
    CurrentLine = -1;
    LineCount = 0;
    Result = LString();
    Test = 0;
    ReadAtEnd = 0;
    Cancel = nullptr;
    CallDepth = 0;
    Nesting = 0;
}

} // namespace Engine
