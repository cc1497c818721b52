#pragma once

#include "base/LString.h"

#include <cstdint>
#include <string_view>

// Numbers of the macro language: texts converted to 80-bit extended floating
// point and back.
namespace Engine {

// An optional `-` or `+`, decimal digits, optionally `.` and more digits; the
// first other byte ends the number and a text without digits is 0. The
// result is the long double nearest to the decimal written.
long double TextToNumber(std::string_view text);

// The decimal text of a finite number: rounded to 18 significant digits, at
// most 16 fraction digits cut after that rounding, no trailing zeros, never
// "-0". False (and `out` untouched) for infinity and NaN.
bool FormatNumberText(long double value, LString& out);

// The 18 significant decimal digits of a finite, positive value:
// value ~ 0.d1 d2 ... d18 * 10^(exponent + 1).
struct DecimalDigits {
    char digits[18];
    int exponent; // of the first digit
};
DecimalDigits ToDecimalDigits(long double positive);

// The value rounded to 18 significant digits and then truncated toward zero,
// when that fits in 64 bits; false otherwise.
bool TruncateRounded(long double value, int64_t& result);

// Truncation toward zero to the low 32 bits of the integer; false when the
// value is not finite or its truncation reaches 2^63 in size.
bool WrapToInt32(long double value, int32_t& result);

} // namespace Engine
