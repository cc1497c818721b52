#pragma once

#include "base/Errors.h"
#include "base/LString.h"
#include "engine/Code.h"
#include "engine/DeviceList.h"
#include "engine/ScopeStack.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace Engine {

// What a command handler tells the command loop.
enum CommandResult {
    Next = 0,      // continue with the next command of the line
    Quit = 1,      // leave the code being run
    EndOfLine = 2, // the rest of the line is done
    Jump = 3,      // another line was loaded; run it
};

// Polled before every command; true stops the run with error 11.
using CancelCheck = std::function<bool()>;

// The interpreter's state. There is one (State()); every call level saves
// and restores what it changes.
//
// The text being run is the loaded line and an offset: the rest of the line
// is never copied while it is consumed.
class Interpreter {
public:
    Interpreter() { FitToStack(); }

    // ---- the text being run
    void LoadText(const LString& text) {
        FText = text;
        FPos = 0;
        FGeneration = ++FLoads;
    }
    // Changes with every text loaded, so a command that runs the rest of its
    // line again (F) can tell whether that line is still the one loaded.
    uint64_t TextGeneration() const { return FGeneration; }
    // Goes back (or forward) to an offset of the loaded text.
    void SeekTo(int offset) { FPos = offset; }
    const LString& Text() const { return FText; }
    int TextLength() const { return FText.Length(); }

    bool AtEnd() const { return FPos >= FText.Length(); }
    int Remaining() const { return FPos < FText.Length() ? FText.Length() - FPos : 0; }
    // The byte at the front; only when !AtEnd().
    char Peek() const { return FText.Data()[FPos]; }
    // The byte `k` places after the front; 0 beyond the end.
    char PeekAt(int k) const { return FPos + k < FText.Length() ? FText.Data()[FPos + k] : 0; }
    // True when the text goes on with `c`.
    bool NextIs(char c) const { return FPos < FText.Length() && FText.Data()[FPos] == c; }
    std::string_view Rest() const {
        const int remaining = Remaining();
        return remaining ? std::string_view(FText.Data() + FPos, static_cast<size_t>(remaining))
                         : std::string_view();
    }
    void Skip(int count = 1) { FPos += count; }
    char Take() { return FText.Data()[FPos++]; }
    // The consumed offset: how much of the loaded text has been read.
    int Consumed() const { return FPos; }

    // Offset where the element being read began, and where the last name did.
    int Mark = 0;
    int NameMark = 0;
    void MarkHere() { Mark = FPos; }

    // What a call saves of the line it leaves. The consumed offset stays as
    // it was until the next line is loaded, so an error raised meanwhile
    // still selects the call.
    struct LineState {
        LString text;
        int consumed;
        int line;
        uint64_t generation;
    };
    LineState SaveLine() { return LineState{std::move(FText), FPos, CurrentLine, FGeneration}; }
    void RestoreLine(LineState&& state) {
        FText = std::move(state.text);
        FPos = state.consumed;
        CurrentLine = state.line;
        FGeneration = state.generation;
    }

    // ---- the code being run
    TCode* CurrentCode = nullptr;
    const TLabList* CurrentLabels = nullptr;
    int CurrentLine = -1;
    int LineCount = 0;

    LString Result;    // value given by the last Q
    int Test = 0;      // truth left by the last I ($T)
    int ReadAtEnd = 0; // end of input met by the last read ($ZD)
    CancelCheck Cancel;

    ScopeStack Scopes;
    DeviceList Devices;

    // Calls and primaries being evaluated, and their limits (see Limits.h).
    int CallDepth = 0;
    int Nesting = 0;
    int CallLimit = 0;
    int NestingLimit = 0;
    // A level whose frame lies below this address is refused as too deep
    // whatever the counts say (0: the stack is not known).
    uintptr_t StackFloor = 0;
    // Sets the limits from the stack of the calling thread below this call.
    void FitToStack();

    // Raises the engine error placed at the current position: the devices
    // are reset first, the code being run is left.
    [[noreturn]] void Raise(int code, const LString& extra = LString());
    // Consumes the byte at the front, if any, and raises error 0.
    [[noreturn]] void RaiseSyntax();
    // Places an error that has no location yet at the current position,
    // resetting the devices and leaving the code being run.
    void Locate(MError& error);
    // Raises error 16 when a text of `length` bytes would pass the limit.
    void CheckLength(long long length);
    // Calls the cancel check; raises error 11 when it asks to stop.
    void PollCancel();

    // The state of Engine::Initialize: a fresh root scope, the console as the
    // only device, the flags cleared.
    void Reset();

private:
    LString FText;
    int FPos = 0;
    uint64_t FGeneration = 0;
    uint64_t FLoads = 0;
};

// The engine's one interpreter.
Interpreter& State();

// Raises a located engine error on the interpreter.
[[noreturn]] void RaiseError(int code, const LString& extra = LString());

// One more level of `counter` while it lives; error 15 beyond `limit` or
// when the stack is nearly used up.
class DepthGuard {
public:
    DepthGuard(Interpreter& in, int& counter, int limit) : FCounter(counter) {
        if (counter >= limit ||
            reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < in.StackFloor)
            in.Raise(ErrTooDeep);
        ++counter;
    }
    ~DepthGuard() { --FCounter; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& FCounter;
};

// Runs `operation`; an engine error it raises without a location (devices,
// tables and numbers raise such errors) is placed at the current position.
template <typename Operation>
auto AtCurrentPosition(Interpreter& in, Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (MError& error) {
        if (!error.Located)
            in.Locate(error);
        throw;
    }
}

} // namespace Engine
