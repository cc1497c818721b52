/*
 * Converts passwords to and from lists of decimal numbers. ScramblePassword multiplies each byte
 * by a factor and adds noise, and UnscramblePassword divides by the same factor, which drops the
 * noise. Both get the factor from Factor, so they agree only when given the same value and key.
 * ReadScrambledPassword chooses that value, from the machine id file or the configuration.
 */
#include "publish/PasswordScramble.h"

#include "common/Config.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <random>
#include <string>

namespace {

constexpr ScrambleKey DefaultKey = {0x2F6B9D41u, 0x5Au, 3u};
// Keeps every product of a byte and a factor well inside 64 bits.
constexpr uint32_t MaxMultiplier = 1u << 20;

uint32_t ConfigNumber(const char* name, uint32_t def, uint32_t low, uint32_t high) {
    const LString text = GetConfig(name).Trim();
    if (text.IsEmpty())
        return def;
    uint64_t value = 0;
    for (const char c : text.View()) {
        if (c < '0' || c > '9')
            return def;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking at each digit keeps the 64-bit value from overflowing however long the text is.
        // With a high limit of 255, "300" passes 3 and 30 and falls back to the default at 300.
        if (value > high)
            return def;
    }
    return value >= low ? static_cast<uint32_t>(value) : def;
}

uint64_t Factor(uint32_t value, const ScrambleKey& key, size_t index) {
    // Takes the bytes of value in turn, lowest first. For 0x2F6B9D41, index 0 gives 0x41, or 65,
    // and a multiplier of 3 makes the factor 195; index 4 starts over with the same byte.
    uint32_t k = (value >> (8 * (index % 4))) & 0xFF;
    // A zero factor would lose the password byte and make the reader divide by zero. The
    // configured substitute and multiplier are therefore at least 1.
    if (k == 0)
        k = key.Substitute;
    return static_cast<uint64_t>(k) * key.Multiplier;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ScrambleKey ScrambleKeyFromConfig() {
    ScrambleKey key;
    key.Constant = ConfigNumber("FtpScrambleConstant", DefaultKey.Constant, 0, 0xFFFFFFFFu);
    key.Substitute = ConfigNumber("FtpScrambleSubstitute", DefaultKey.Substitute, 1, 255);
    key.Multiplier = ConfigNumber("FtpScrambleMultiplier", DefaultKey.Multiplier, 1, MaxMultiplier);
    return key;
}

bool ReadMachineSerial(uint32_t& serial, const LString& machineIdFile) {
    LString text;
    if (!platform::ReadWholeFile(machineIdFile, text) || text.Length() < 8)
        return false;
    uint32_t value = 0;
    // LString counts characters from 1. The first digit becomes the highest, so "0000002a" gives
    // 42, and serial is written only if all eight are hex digits.
    for (int i = 1; i <= 8; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    serial = value;
    return true;
}

LString ScramblePassword(const SecretText& password, uint32_t value, const ScrambleKey& key,
                         uint32_t seed) {
    std::mt19937 random(seed);
    LString field;
    const std::string_view bytes = password.Bytes();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint64_t factor = Factor(value, key, i);
        const uint64_t half = factor / 2;
        // Noise below half the factor cannot change the quotient. With factor 195, the byte 65
        // becomes 12675 to 12771, and dividing any of these by 195 gives 65 again.
        const uint64_t noise = half > 0 ? random() % half : 0;
        const uint64_t number = static_cast<unsigned char>(bytes[i]) * factor + noise;
        if (i > 0)
            field += ',';
        field += std::to_string(number);
    }
    return field;
}

bool UnscramblePassword(const LString& field, uint32_t value, const ScrambleKey& key,
                        SecretText& password) {
    std::string bytes;
    const int count = field.FieldCount(',');
    for (int n = 1; n <= count; ++n) {
        const LString number = field.Field(',', n).Trim();
        // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits.
        if (number.IsEmpty() || number.Length() > 18)
            return false;
        uint64_t v = 0;
        for (const char c : number.View()) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        const uint64_t code = v / Factor(value, key, static_cast<size_t>(n - 1));
        // Zero is never accepted as a password byte, and a larger quotient would not fit in one.
        if (code < 1 || code > 255)
            return false;
        bytes += static_cast<char>(code);
    }
    password = SecretText(bytes);
    explicit_bzero(bytes.data(), bytes.size());
    return true;
}

bool ReadScrambledPassword(const LString& field, bool bound, SecretText& password,
                           const LString& machineIdFile) {
    const ScrambleKey key = ScrambleKeyFromConfig();
    uint32_t value = key.Constant;
    if (bound && !ReadMachineSerial(value, machineIdFile)) {
        UserInterface().ShowMessage(UiHost::BoxKind::Warning, Mes(43));
        value = key.Constant;
    }
    return UnscramblePassword(field, value, key, password);
}
