#include "engine/Number.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Engine {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that long double holds exactly (5^27 < 2^64).
constexpr long double PowersOfTen[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// Exact conversion for decimals with up to 19 significant digits and a
// small exponent: both operands are exact, so one operation rounds once.
bool ConvertShort(std::string_view integer, std::string_view fraction, long double& value) {
    uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    for (char c : integer) {
        if (significant == 0 && c == '0')
            continue;
        if (significant == 19) {
            if (c != '0')
                return false;
            ++exponent;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        ++significant;
    }
    for (char c : fraction) {
        if (significant == 0 && c == '0') {
            --exponent;
            continue;
        }
        if (significant == 19) {
            if (c != '0')
                return false;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        ++significant;
        --exponent;
    }
    if (mantissa == 0) {
        value = 0;
        return true;
    }
    while (exponent < 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    if (exponent > 27 || exponent < -27)
        return false;
    const long double m = static_cast<long double>(mantissa);
    value = exponent >= 0 ? m * PowersOfTen[exponent] : m / PowersOfTen[-exponent];
    return true;
}

// Any length: the library's correctly rounded conversion.
long double ConvertLong(std::string_view digits, std::string_view integer) {
    long double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small (only fraction digits) 0.
        for (char c : integer)
            if (c != '0')
                return HUGE_VALL;
        return 0;
    }
    return result.ec == std::errc() ? value : 0;
}

} // namespace

long double TextToNumber(std::string_view text) {
    const size_t n = text.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t integerBegin = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    const std::string_view integer = text.substr(integerBegin, i - integerBegin);
    std::string_view fraction;
    if (i < n && text[i] == '.') {
        const size_t fractionBegin = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        fraction = text.substr(fractionBegin, i - fractionBegin);
    }
    if (integer.empty() && fraction.empty())
        return negative ? -0.0L : 0.0L;
    long double value;
    if (!ConvertShort(integer, fraction, value))
        value = ConvertLong(text.substr(integerBegin, i - integerBegin), integer);
    return negative ? -value : value;
}

namespace {

// Scales the value by an exact power of ten into [1e17, 1e18) and rounds
// it to the nearest integer there. One multiplication or division rounds
// once, so the scaled value is within 2^-5 of the exact one (it is below
// 2^60); when it is not near a tie it rounds as the exact value would. False
// when it is near one, or the power needed is not exact: the caller then
// takes the slow way. (llrint keeps the x87 rounding mode as it is; floor
// and casts switch it, which costs more than the rest.)
bool ScaledDigits(long double positive, DecimalDigits& d) {
    int binaryExponent;
    std::frexp(positive, &binaryExponent);
    // floor(log10(2) * (e - 1)), possibly one too small; corrected below.
    int exponent = ((binaryExponent - 1) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = 17 - exponent;
        if (scale > 27 || scale < -27)
            return false;
        const long double scaled =
            scale >= 0 ? positive * PowersOfTen[scale] : positive / PowersOfTen[-scale];
        if (scaled < 1e17L) {
            --exponent;
            continue;
        }
        if (scaled >= 1e18L) {
            ++exponent;
            continue;
        }
        const long long nearest = std::llrint(scaled);
        if (std::fabs(scaled - static_cast<long double>(nearest)) > 0.375L)
            return false;
        auto digits = static_cast<uint64_t>(nearest);
        if (digits == 1000000000000000000ull) {
            digits /= 10;
            ++exponent;
        }
        for (int i = 17; i >= 0; --i) {
            d.digits[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        d.exponent = exponent;
        return true;
    }
    return false;
}

} // namespace

DecimalDigits ToDecimalDigits(long double positive) {
    DecimalDigits scaled;
    if (ScaledDigits(positive, scaled))
        return scaled;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, positive, std::chars_format::scientific, 17);
    // "d.ddddddddddddddddde+XX"
    DecimalDigits d;
    d.digits[0] = buffer[0];
    std::memcpy(d.digits + 1, buffer + 2, 17);
    int exponent = 0;
    const char* p = buffer + 20;
    const bool negative = *p == '-';
    for (++p; p < result.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    d.exponent = negative ? -exponent : exponent;
    return d;
}

bool FormatNumberText(long double value, LString& out) {
    if (!std::isfinite(value))
        return false;
    const long double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out = "0";
        return true;
    }
    if (magnitude < 1e18L) {
        const long long integer = std::llrint(value);
        if (static_cast<long double>(integer) == value) {
            // An integer of at most 18 digits is its own rounding.
            char digits[24];
            const auto result = std::to_chars(digits, digits + sizeof digits, integer);
            out.Assign(digits, static_cast<int>(result.ptr - digits));
            return true;
        }
    }
    const DecimalDigits d = ToDecimalDigits(magnitude);
    const int integerCount = d.exponent + 1;
    LString text;
    bool nonZero = false;
    if (value < 0)
        text += '-';
    if (integerCount <= 0) {
        text += '0';
    } else {
        nonZero = true; // the leading digit of the scientific form
        const int written = integerCount < 18 ? integerCount : 18;
        text.Append(d.digits, written);
        if (integerCount > 18)
            text += LString('0', integerCount - 18);
    }
    char fraction[16];
    int fractionLength = 0;
    for (int j = 0; j < 16; ++j) {
        const int k = integerCount + j;
        fraction[j] = (k >= 0 && k < 18) ? d.digits[k] : '0';
        if (fraction[j] != '0') {
            fractionLength = j + 1;
            nonZero = true;
        }
    }
    if (fractionLength > 0) {
        text += '.';
        text.Append(fraction, fractionLength);
    }
    if (value < 0 && !nonZero)
        text.Delete(1, 1);
    out = std::move(text);
    return true;
}

bool TruncateRounded(long double value, int64_t& result) {
    if (!std::isfinite(value))
        return false;
    const long double magnitude = std::fabs(value);
    if (magnitude == 0) {
        result = 0;
        return true;
    }
    if (!(magnitude < 1e18L))
        return false;
    const DecimalDigits d = ToDecimalDigits(magnitude);
    int64_t integer = 0;
    for (int i = 0; i < d.exponent + 1; ++i)
        integer = integer * 10 + (i < 18 ? d.digits[i] - '0' : 0);
    result = value < 0 ? -integer : integer;
    return true;
}

bool WrapToInt32(long double value, int32_t& result) {
    if (!std::isfinite(value))
        return false;
    const long double truncated = std::trunc(value);
    if (!(std::fabs(truncated) < 9223372036854775808.0L))
        return false;
    const auto wide = static_cast<uint64_t>(static_cast<int64_t>(truncated));
    result = static_cast<int32_t>(static_cast<uint32_t>(wide));
    return true;
}

} // namespace Engine
