/*
 * Keeps named devices in a list beside two plain pointers to the current input and output. The
 * console is owned outside the list, and its entry without an owner is how Remove and Reset tell
 * it apart. Both methods turn input and output back to the console when a device leaves.
 */
#include "engine/DeviceList.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

#include <vector>

DeviceList::DeviceList() : FConsole(std::make_unique<DeviceConsole>()) {
    RegisterConsole();
}

DeviceList::~DeviceList() {
    Reset();
}

void DeviceList::RegisterConsole() {
    FEntries.push_back(Entry{LString("CON"), FConsole.get(), nullptr});
    FInput = FConsole.get();
    FOutput = FConsole.get();
}

// The earliest entry wins: a device added under a taken name is found only once the first is gone.
Device* DeviceList::Find(std::string_view name) const {
    for (const Entry& entry : FEntries)
        if (EqualNoCase(entry.name.View(), name))
            return entry.device;
    return nullptr;
}

Device& DeviceList::Add(const LString& name, std::unique_ptr<Device> device) {
    Device& added = *device;
    FEntries.push_back(Entry{name, &added, std::move(device)});
    return added;
}

std::unique_ptr<Device> DeviceList::Remove(std::string_view name) {
    for (auto entry = FEntries.begin(); entry != FEntries.end(); ++entry) {
        if (!EqualNoCase(entry->name.View(), name))
            continue;
        if (!entry->owned)
            return nullptr;
        // Ownership has to leave the entry before the erase, which would otherwise delete the
        // device.
        std::unique_ptr<Device> device = std::move(entry->owned);
        FEntries.erase(entry);
        if (FInput == device.get())
            FInput = FConsole.get();
        if (FOutput == device.get())
            FOutput = FConsole.get();
        return device;
    }
    return nullptr;
}

bool DeviceList::Reset() noexcept {
    FInput = FConsole.get();
    FOutput = FConsole.get();
    int firstError = 0;
    bool finished = true;
    for (Entry& entry : FEntries) {
        if (!entry.owned)
            continue;
        // Finish stands first in the condition so that it runs even after an earlier failure.
        if (!entry.owned->Finish() && finished) {
            finished = false;
            firstError = platform::LastError();
        }
        entry.owned.reset();
    }
    // The console's entry, registered first and never removed, is what stays;
    // erasing allocates nothing.
    std::erase_if(FEntries, [this](const Entry& entry) { return entry.device != FConsole.get(); });
    // Later Finish calls and deletions can change the last error, so the first one is put back.
    if (!finished)
        platform::SetLastError(firstError);
    return finished;
}
