#pragma once

#include "engine/Device.h"
#include "engine/DeviceConsole.h"

#include <memory>
#include <string_view>
#include <vector>

// The engine's named devices and its current input and output. The console
// is always there as "CON"; the other devices belong to the list.
class DeviceList {
public:
    DeviceList();
    ~DeviceList();
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    Device& Input() const { return *FInput; }
    Device& Output() const { return *FOutput; }
    void SetInput(Device& device) { FInput = &device; }
    void SetOutput(Device& device) { FOutput = &device; }
    DeviceConsole& Console() const { return *FConsole; }

    // The device of that name (without regard to case), or null.
    Device* Find(std::string_view name) const;
    // Appends the pair; the name is not checked.
    Device& Add(const LString& name, std::unique_ptr<Device> device);
    // Takes the device out of the list; a current input or output goes back
    // to the console. Null for an unknown name or the console.
    std::unique_ptr<Device> Remove(std::string_view name);

    // Finishes and deletes every device but the console and makes the
    // console the only device, current for reading and writing. Never throws;
    // false when a device could not be finished (the last error is that of
    // the first failure).
    bool Reset() noexcept;

    int Count() const { return static_cast<int>(FEntries.size()); }
    const LString& NameAt(int index) const { return FEntries[index].name; }

private:
    struct Entry {
        LString name;
        Device* device;
        std::unique_ptr<Device> owned; // null for the console
    };
    void RegisterConsole();

    std::unique_ptr<DeviceConsole> FConsole;
    std::vector<Entry> FEntries;
    Device* FInput;
    Device* FOutput;
};
