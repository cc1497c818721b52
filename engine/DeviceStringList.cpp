/*
 * Gathers written text in a pending line, which NewLine, or Finish when text is left, moves into
 * the caller's list.
 */
#include "engine/DeviceStringList.h"

#include "base/Errors.h"
#include "engine/Limits.h"

DeviceStringList::~DeviceStringList() {
    Finish();
}

void DeviceStringList::Write(std::string_view text) {
    if (text.size() > static_cast<size_t>(Engine::MaxTextLength - FPending.Length()))
        throw MError(Engine::ErrTooLarge);
    FPending += text;
}

void DeviceStringList::NewLine() {
    FLines.push_back(std::move(FPending));
    FPending = LString();
}

bool DeviceStringList::Finish() noexcept {
    if (FPending.IsEmpty())
        return true;
    try {
        FLines.push_back(std::move(FPending));
        // Empty again, so the second Finish from the destructor adds nothing.
        FPending = LString();
        return true;
    } catch (...) {
        return false;
    }
}
