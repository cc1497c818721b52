// Any bytes as a macro source page: the scanner copies it, runs its scripts
// and user tags, and ends normally or with an engine error, never a crash,
// hang or sanitizer report.

#include "engine/DeviceStringList.h"
#include "engine/PageScanner.h"
#include "fuzz/engine/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Harness harness;
    harness.Reset();
    const std::vector<LString> lines =
        Engine::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<LString> output;
    auto device = std::make_unique<DeviceStringList>(output);
    Device& page = *device;
    Engine::AddOutputDevice(LString("DOC"), std::move(device));
    int polls = 0;
    try {
        // The user tags of the module M are there from the start.
        Engine::GetModule(LString("M"));
        Engine::PageScanner scanner(lines, page, LString("fuzz.zmt"));
        Engine::CompilePage(scanner, [&] { return ++polls > 100000; });
    } catch (const Exception&) {
    }
    Engine::ResetDevices();
    return 0;
}
