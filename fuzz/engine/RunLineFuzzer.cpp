// Any bytes as a typed line, with every command: the engine ends normally
// or with an engine error (or the file error of a missing module), never a
// crash, hang or sanitizer report.

#include "fuzz/engine/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Harness harness;
    harness.Reset();
    int polls = 0;
    try {
        Engine::RunLine(LString(reinterpret_cast<const char*>(data), static_cast<int>(size)),
                        [&] { return ++polls > 100000; });
    } catch (const Exception&) {
    }
    Engine::ResetDevices();
    return 0;
}
