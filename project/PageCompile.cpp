#include "project/PageCompile.h"

#include "common/UiHost.h"
#include "engine/DeviceStringList.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/PageScanner.h"

#include <memory>

namespace {

const char* const CompileLabel = "%COMPILE";

// Registers a "DOC" device over `output` as the current output and resets
// the devices when it goes out of scope, however the run ends.
class OutputDevice {
public:
    explicit OutputDevice(std::vector<LString>& output) {
        auto device = std::make_unique<DeviceStringList>(output);
        FDevice = device.get();
        Engine::AddOutputDevice(LString("DOC"), std::move(device));
    }
    ~OutputDevice() {
        if (!FFinished)
            Engine::ResetDevices();
    }
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    Device& Get() const { return *FDevice; }
    // Resets the devices, which also adds the last unfinished line to the
    // output; a file device that could not be closed raises EDos.
    void Finish() {
        FFinished = true;
        if (!Engine::ResetDevices())
            throw EDos();
    }

private:
    Device* FDevice;
    bool FFinished = false;
};

// Keeps the console out of command mode while a page runs.
class ConsoleRun {
public:
    ConsoleRun() { UserInterface().SetConsoleCommandMode(false); }
    ~ConsoleRun() { UserInterface().SetConsoleCommandMode(true); }
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;
};

void RunModuleFromStart(const LString& name, const Engine::CancelCheck& cancel) {
    if (!name.IsEmpty())
        Engine::Run(Engine::GetModule(name), LString(), {}, cancel);
}

} // namespace

void CompileMacroPage(const LString& sourceName, const std::vector<LString>& lines,
                      const LString& library, const LString& startModule,
                      const Engine::CancelCheck& cancel, std::vector<LString>& output) {
    const ConsoleRun console;
    output.clear();
    OutputDevice device(output);
    Engine::ResetScopes();
    Engine::ClearModules();
    RunModuleFromStart(library, cancel);
    RunModuleFromStart(startModule, cancel);
    {
        Engine::PageScanner scanner(lines, device.Get(), sourceName);
        Engine::CompilePage(scanner, cancel);
    }
    device.Finish();
}

bool CompileModule(const LString& moduleName, const Engine::CancelCheck& cancel,
                   std::vector<LString>& output) {
    TCode& module = Engine::GetModule(moduleName);
    if (!module.FindLabel(CompileLabel))
        return false;
    output.clear();
    OutputDevice device(output);
    Engine::ResetScopes();
    Engine::Run(module, LString(CompileLabel), {}, cancel);
    device.Finish();
    return true;
}
