#pragma once

#include "app/HeadlessUi.h"
#include "engine/Engine.h"
#include "engine/Modules.h"

// A headless user interface that drops console output, for benchmarks.
class QuietUi : public HeadlessUi {
public:
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
};

// A fresh engine whose console output goes nowhere.
inline void FreshQuietEngine() {
    static QuietUi quiet;
    SetUi(&quiet);
    Engine::Initialize();
    Engine::ClearModules();
}
