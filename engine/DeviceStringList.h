#pragma once

#include "engine/Device.h"

#include <vector>

// Output into a list of lines it does not own (the page being compiled).
class DeviceStringList : public Device {
public:
    explicit DeviceStringList(std::vector<LString>& lines) : FLines(lines) {}
    ~DeviceStringList() override;

    // Raises MError 16 when the pending line would grow over the size limit.
    void Write(std::string_view text) override;
    void NewLine() override;
    // Adds a non-empty pending text as the last line.
    bool Finish() noexcept override;

    const LString& Pending() const { return FPending; }

private:
    LString FPending;
    std::vector<LString>& FLines;
};
