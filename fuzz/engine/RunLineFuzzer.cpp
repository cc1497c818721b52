// Any bytes as a typed line: the engine ends normally or with an engine
// error, never a crash, hang or sanitizer report.

#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "shell/HeadlessUi.h"

#include <cstddef>
#include <cstdint>

namespace {

class QuietUi : public HeadlessUi {
public:
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
    LString ConsoleRead(bool, bool& atEnd) override {
        atEnd = true;
        return LString();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietUi ui;
    SetUi(&ui);
    // Random code must not start programs ($ZE).
    Engine::AllowProgramStart(false);
    Engine::Initialize();
    int polls = 0;
    try {
        Engine::RunLine(LString(reinterpret_cast<const char*>(data), static_cast<int>(size)),
                        [&] { return ++polls > 100000; });
    } catch (const MError&) {
    }
    return 0;
}
