/*
 * Runs code on the one interpreter that State() gives. Run, RunTag and RunLine each hold an
 * EntryState during the run, so a nested run hands the outer one its place back. The result
 * outlives the run: CallModuleLabel reads it after Run has returned.
 */
#include "engine/Engine.h"

#include "common/UiHost.h"
#include "engine/Calls.h"
#include "engine/Commands.h"
#include "engine/EntryState.h"
#include "engine/Modules.h"

namespace Engine {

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
    // The typed text belongs to no code object, so those of a waiting run are set aside until
    // `entry` puts them back.
    in.CurrentCode = nullptr;
    in.CurrentLabels = nullptr;
    in.CurrentLine = -1;
    in.LineCount = 0;
    in.LoadText(text);
    const CommandResult result = CommandLoop(in);
    // Typed text may end by a Quit or by running out; another result has no meaning at this level.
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
    // The list takes ownership first; the reference that Add returns then becomes the output.
    in.Devices.SetOutput(in.Devices.Add(name, std::move(device)));
}

bool ResetDevices() {
    return State().Devices.Reset();
}

LString CallModuleLabel(const LString& module, const LString& label,
                        std::vector<LString> arguments) {
    ResetScopes();
    TCode& code = GetModule(module);
    if (!Run(code, label, std::move(arguments), [] { return UserInterface().PollBreak(); })) {
        // Placed nowhere: no code runs and no text was read.
        State().Devices.Reset();
        MError error(ErrLabelNotFound);
        error.Located = true;
        throw error;
    }
    return Result();
}

} // namespace Engine
