#pragma once

#include "base/LString.h"

#include <string_view>

// Where macro code writes and reads. Operations raise MError without a
// location (the engine places it at the running command).
class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual void Write(std::string_view text) = 0;
    virtual ~Device() = default;
    // A line, or with `oneCharacter` one byte as its decimal code.
    virtual LString Read(bool oneCharacter) { return LString(); }
    virtual void NewLine() = 0;
    virtual bool AtEnd() const { return false; }
    // Finishes the device before it is deleted: flushes pending text, closes
    // a file. False when that failed (the last error tells why). Never throws.
    virtual bool Finish() noexcept { return true; }
};

namespace Engine {

// Writes a value: the pieces between CR bytes, with a new line between two
// pieces. LF bytes are written as they are.
void WriteText(Device& device, std::string_view value);

} // namespace Engine
