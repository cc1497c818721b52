#pragma once

#include <string>
#include <string_view>

// A password in memory: bytes of the program's code page, wiped when the
// holder goes away. It has no conversion to LString on purpose, so that it
// cannot end up in a message by accident.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view bytes) : FBytes(bytes) {}
    SecretText(const SecretText& other) : FBytes(other.FBytes) {}
    SecretText& operator=(const SecretText& other);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText() { Wipe(); }

    bool IsEmpty() const { return FBytes.empty(); }
    std::string_view Bytes() const { return FBytes; }
    const char* c_str() const { return FBytes.c_str(); }
    bool operator==(const SecretText& other) const { return FBytes == other.FBytes; }
    void Clear() { Wipe(); }

private:
    void Wipe() noexcept;

    std::string FBytes;
};
