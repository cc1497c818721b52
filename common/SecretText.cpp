#include "common/SecretText.h"

#include <cstring>
#include <utility>

SecretText& SecretText::operator=(const SecretText& other) {
    if (this != &other) {
        Wipe();
        FBytes = other.FBytes;
    }
    return *this;
}

SecretText::SecretText(SecretText&& other) noexcept : FBytes(other.FBytes) {
    other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        Wipe();
        FBytes = other.FBytes;
        other.Wipe();
    }
    return *this;
}

void SecretText::Wipe() noexcept {
    // The whole capacity, so that bytes of an older, longer value go too.
    FBytes.resize(FBytes.capacity());
    explicit_bzero(FBytes.data(), FBytes.size());
    FBytes.clear();
}
