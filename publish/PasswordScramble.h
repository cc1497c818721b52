#pragma once

#include "base/LString.h"
#include "common/SecretText.h"

#include <cstdint>

// The scrambled password of field 9, as older versions wrote it: one decimal
// number per byte, separated by ",". Byte i (from 1) is multiplied by a
// factor k * multiplier, where k is byte (i-1) mod 4 of a 32-bit value V
// (least significant first; a zero byte is replaced by the substitute), and a
// random value below half the factor is added. V is this computer's serial
// number for bound passwords, otherwise a constant. This is an encoding, not
// protection: it is only read, so that older projects keep working.
struct ScrambleKey {
    uint32_t Constant;
    uint32_t Substitute;
    uint32_t Multiplier;
};

// The key from the configuration (FtpScrambleConstant, FtpScrambleSubstitute,
// FtpScrambleMultiplier, decimal); a missing or unusable value takes the
// value the program has always used.
ScrambleKey ScrambleKeyFromConfig();

// The first 8 hex digits of the machine id file, as a number.
bool ReadMachineSerial(uint32_t& serial, const LString& machineIdFile = "\\etc\\machine-id");

LString ScramblePassword(const SecretText& password, uint32_t value, const ScrambleKey& key,
                         uint32_t seed);
// False for a field that is not in this form (or scrambled with another key
// so that a byte falls outside 1..255).
bool UnscramblePassword(const LString& field, uint32_t value, const ScrambleKey& key,
                        SecretText& password);

// Field 9 of a record read with its bind flag: V is the serial number when
// bound, else the constant. When the serial number cannot be read for a bound
// password, the user is warned (message 43) and the constant is used.
bool ReadScrambledPassword(const LString& field, bool bound, SecretText& password,
                           const LString& machineIdFile = "\\etc\\machine-id");
