#include "engine/Engine.h"

#include "engine/Calls.h"
#include "engine/Commands.h"

namespace Engine {
namespace {

// Whatever an entry into the engine changes is put back when it returns or
// throws, so that a run started while another waits (a console read) leaves
// the waiting one intact, and nothing points at code that is gone.
class EntryState {
public:
    EntryState(Interpreter& in, CancelCheck cancel)
        : FIn(in), FCode(in.CurrentCode), FLabels(in.CurrentLabels), FLineCount(in.LineCount),
          FMark(in.Mark), FNameMark(in.NameMark), FLine(in.SaveLine()),
          FCancel(std::move(in.Cancel)) {
        in.Cancel = std::move(cancel);
    }
    ~EntryState() {
        FIn.CurrentCode = FCode;
        FIn.CurrentLabels = FLabels;
        FIn.LineCount = FLineCount;
        FIn.Mark = FMark;
        FIn.NameMark = FNameMark;
        FIn.RestoreLine(std::move(FLine));
        FIn.Cancel = std::move(FCancel);
    }
    EntryState(const EntryState&) = delete;
    EntryState& operator=(const EntryState&) = delete;

private:
    Interpreter& FIn;
    TCode* FCode;
    const TLabList* FLabels;
    int FLineCount;
    int FMark;
    int FNameMark;
    Interpreter::LineState FLine;
    CancelCheck FCancel;
};

} // namespace

void Initialize() {
    State().Reset();
}

bool Run(TCode& code, const LString& label, std::vector<LString> arguments, CancelCheck cancel) {
    Interpreter& in = State();
    const EntryState entry(in, std::move(cancel));
    return RunCode(in, code, label.View(), std::move(arguments), nullptr);
}

bool RunTag(TCode& code, const LString& label, std::vector<LString> arguments, CancelCheck cancel,
            const LString& names) {
    Interpreter& in = State();
    const EntryState entry(in, std::move(cancel));
    return RunCode(in, code, label.View(), std::move(arguments), &names);
}

void RunLine(const LString& text, CancelCheck cancel) {
    Interpreter& in = State();
    const EntryState entry(in, std::move(cancel));
    in.Scopes.EnsureRoot();
    in.CurrentCode = nullptr;
    in.CurrentLabels = nullptr;
    in.CurrentLine = -1;
    in.LineCount = 0;
    in.LoadText(text);
    const CommandResult result = CommandLoop(in);
    if (result != Quit && result != EndOfLine)
        in.Raise(ErrBadResult);
}

const LString& Result() {
    return State().Result;
}

void ResetScopes() {
    State().Scopes.ResetToRoot();
}

void AddOutputDevice(const LString& name, std::unique_ptr<Device> device) {
    Interpreter& in = State();
    in.Devices.SetOutput(in.Devices.Add(name, std::move(device)));
}

bool ResetDevices() {
    return State().Devices.Reset();
}

} // namespace Engine
