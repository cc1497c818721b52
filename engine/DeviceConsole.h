#pragma once

#include "engine/Device.h"

// The console window, reached through UserInterface().
class DeviceConsole : public Device {
public:
    void Write(std::string_view text) override;
    void NewLine() override;
    LString Read(bool oneCharacter) override;
    // True only when the user interface said no more input can come.
    bool AtEnd() const override { return FAtEnd; }

private:
    bool FAtEnd = false;
};
