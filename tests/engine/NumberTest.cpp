/*
 * Holds the conversions between text and long double to exact expected results: reading,
 * formatting, decimal digits, 32-bit wrapping and truncation. Tables give input and expected value
 * side by side, and Format and Normalised turn a value or a literal into the text to compare. The
 * digit generator is also run on many pseudo-random values against std::to_chars, with OwnDigits
 * and LibraryDigits writing both results in one layout. The expected values need a long double
 * with at least a 64-bit mantissa.
 */
#include "engine/Number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using Engine::FormatNumberText;
using Engine::TextToNumber;

// A refused value is recorded as a failure without stopping the test, and the text is returned all
// the same.
std::string Format(long double value) {
    LString text;
    EXPECT_TRUE(FormatNumberText(value, text));
    return text.ToStdString();
}

// A text through TextToNumber and FormatNumber, as a number literal goes.
std::string Normalised(const char* text) {
    return Format(TextToNumber(text));
}

TEST(NumberTest, TextToNumberReadsSignDigitsAndFraction) {
    struct Case {
        const char* text;
        long double value;
    };
    // Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2, and
    // "1e5" gives 1 because exponents are not read. A leading blank or a second sign leaves
    // nothing to read, which is 0.
    const Case cases[] = {
        {"", 0},      {"abc", 0},      {"-", 0},     {"+", 0},        {".", 0},
        {"12ab", 12}, {"-1.5x", -1.5}, {"+12x", 12}, {".5", 0.5},     {"-.5", -0.5},
        {"007", 7},   {"1.50", 1.5},   {"2.", 2},    {"1.2.3", 1.2L}, {"--1", 0},
        {" 1", 0},    {"0.25", 0.25},  {"1e5", 1},   {"100", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(NumberTest, TextToNumberGivesTheNearestExtendedValue) {
    // 0.1 is not double precision widened, and long inputs round correctly.
    EXPECT_EQ(TextToNumber("0.1"), 0.1L);
    EXPECT_NE(TextToNumber("0.1"), static_cast<long double>(0.1));
    EXPECT_EQ(TextToNumber("1000.1"), 1000.1L);
    EXPECT_EQ(TextToNumber("123456789012345678901234567890.5"), 123456789012345678901234567890.5L);
    EXPECT_EQ(TextToNumber("0.000000000000000000000000000000123"),
              0.000000000000000000000000000000123L);
    // This is 2^64 - 1, which fills all 64 mantissa bits; a detour through double would round it
    // up to 2^64.
    EXPECT_EQ(TextToNumber("18446744073709551615"), 18446744073709551615.0L);
}

TEST(NumberTest, TextToNumberOfHugeDigitRunsIsInfiniteOrZero) {
    // The largest long double is about 1.19e4932, so 6000 nines overflow, while a 1 after 6000
    // zeros is below the smallest denormal. Leading zeros do not count towards the size, however
    // many there are.
    EXPECT_TRUE(std::isinf(TextToNumber(std::string(6000, '9'))));
    EXPECT_EQ(TextToNumber("0." + std::string(6000, '0') + "1"), 0);
    EXPECT_EQ(TextToNumber(std::string(100000, '0') + "3"), 3);
}

TEST(NumberTest, FormatNumberRoundsTo18DigitsAndCutsTheFraction) {
    struct Case {
        long double value;
        const char* text;
    };
    // Two steps show here: 2/3 is first rounded to 0.666666666666666667, 18 significant digits,
    // then cut after 16 decimal places, which leaves a final 6 and not a 7. So 1e-16 is the last
    // power of ten that still shows. A result of zero carries no minus sign.
    const Case cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {1, "1"},
        {-42, "-42"},
        {0.1L + 0.2L, "0.3"},
        {1.0L / 3, "0.3333333333333333"},
        {2.0L / 3, "0.6666666666666666"},
        {-2.0L / 3, "-0.6666666666666666"},
        {1000.1L, "1000.1"},
        {12.5L * 4, "50"},
        {1.0L / 100, "0.01"},
        {1 - 0.9L, "0.1"},
        {-1e-20L, "0"},
        {1e-16L, "0.0000000000000001"},
        {1e-17L, "0"},
        {0.99999999999999999999L, "1"},
        {123456789.125L, "123456789.125"},
        {1e18L, "1000000000000000000"},
        {1e20L, "100000000000000000000"},
        {123456789012345678901.0L, "123456789012345679000"},
        {9007199254740993.0L, "9007199254740993"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value), c.text) << static_cast<double>(c.value);
}

TEST(NumberTest, FormatNumberRefusesInfinityAndNaN) {
    // The text starts filled so that the last check can prove a refusal leaves it untouched.
    LString text("kept");
    EXPECT_FALSE(FormatNumberText(std::numeric_limits<long double>::infinity(), text));
    EXPECT_FALSE(FormatNumberText(-std::numeric_limits<long double>::infinity(), text));
    EXPECT_FALSE(FormatNumberText(std::numeric_limits<long double>::quiet_NaN(), text));
    EXPECT_EQ(text, "kept");
}

TEST(NumberTest, LiteralsNormalise) {
    EXPECT_EQ(Normalised("007"), "7");
    EXPECT_EQ(Normalised("1.50"), "1.5");
    EXPECT_EQ(Normalised("2."), "2");
    EXPECT_EQ(Normalised("1.0"), "1");
    EXPECT_EQ(Normalised("-0"), "0");
    // The 1 stands at the 20th decimal place and is lost in the rounding to 18 digits.
    EXPECT_EQ(Normalised("0.30000000000000000001"), "0.3");
}

TEST(NumberTest, LargestAndSmallestFiniteValuesFormat) {
    const long double largest = std::numeric_limits<long double>::max();
    const std::string text = Format(largest);
    EXPECT_EQ(text.size(), 4933u);
    // The exact digits begin 118973149535723176502, so the 18th digit is rounded up from 6 to 7.
    EXPECT_EQ(text.substr(0, 18), "118973149535723177");
    EXPECT_EQ(Format(std::numeric_limits<long double>::denorm_min()), "0");
}

// The library's correctly rounded 18 significant digits, as "d.ddd...e+XX".
std::string LibraryDigits(long double value) {
    char buffer[64];
    // Precision 17 counts the digits after the point, which makes 18 with the leading one. No
    // terminating zero is written, so result.ptr gives the end of the text.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17);
    return std::string(buffer, result.ptr);
}

std::string OwnDigits(long double value) {
    const Engine::DecimalDigits d = Engine::ToDecimalDigits(value);
    char buffer[64];
    // The precision in %.17s bounds the read of the remaining digits. The sign of the exponent is
    // written apart from its magnitude, with at least two digits as std::to_chars does: 0.5
    // becomes 5.00000000000000000e-01.
    std::snprintf(buffer, sizeof buffer, "%c.%.17se%c%02d", d.digits[0], d.digits + 1,
                  d.exponent < 0 ? '-' : '+', d.exponent < 0 ? -d.exponent : d.exponent);
    return buffer;
}

TEST(NumberTest, DecimalDigitsAgreeWithCorrectRounding) {
    // A fixed seed gives the same values on each run, so a mismatch can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 300000; ++i) {
        long double value;
        switch (i % 4) {
        case 0: // any mantissa, a wide range of exponents
            // Setting bit 63 makes use of the full mantissa; the scale then runs from 2^-160 to
            // 2^99.
            value = std::ldexp(static_cast<long double>(random() | (1ull << 63)),
                               static_cast<int>(random() % 260) - 160);
            break;
        case 1: // decimals as macro code writes them
            value = static_cast<long double>(random() % 100000000) /
                    static_cast<long double>(std::pow(10.0L, random() % 9));
            break;
        case 2: // integers of 17 to 20 digits, many ending near a tie
            // The conversion is exact, so a 19-digit integer ending in 5 lies exactly halfway
            // between two 18-digit results.
            value = static_cast<long double>(random() >> (random() % 8));
            break;
        default: // results of arithmetic
            value = static_cast<long double>(random() % 1000 + 1) /
                    static_cast<long double>(random() % 997 + 1);
            break;
        }
        // The remainders and shifts above can yield 0, which is left out of the comparison.
        if (value <= 0)
            continue;
        ASSERT_EQ(OwnDigits(value), LibraryDigits(value)) << static_cast<double>(value);
    }
    for (const long double tie : {1234567890123456785.0L, 0.5L, 2.5e-10L, 9.999999999999999995L})
        EXPECT_EQ(OwnDigits(tie), LibraryDigits(tie));
}

TEST(NumberTest, WrapToInt32KeepsTheLow32BitsBelow2To63) {
    struct Case {
        long double value;
        int32_t result;
    };
    // The fraction is dropped towards zero, then the low 32 bits are read as a signed number: 2^32
    // + 1 gives 1, and 2^63 - 1025 ends in the bits FFFFFBFF, which is -1025.
    const Case cases[] = {
        {0, 0},
        {2.9L, 2},
        {-2.9L, -2},
        {2147483647, 2147483647},
        {2147483648.0L, -2147483647 - 1},
        {4294967296.0L, 0},
        {4294967297.0L, 1},
        {-4294967297.0L, -1},
        {9223372036854775807.0L - 1024, -1025},
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a call that returns true without writing its result is
        // noticed.
        int32_t result = 12345;
        EXPECT_TRUE(Engine::WrapToInt32(c.value, result)) << static_cast<double>(c.value);
        EXPECT_EQ(result, c.result) << static_cast<double>(c.value);
    }
    int32_t result;
    EXPECT_FALSE(Engine::WrapToInt32(9223372036854775808.0L, result));
    // -2^63 would fit in 64 bits but is refused as well: the limit is exclusive on both sides.
    EXPECT_FALSE(Engine::WrapToInt32(-9223372036854775808.0L, result));
    EXPECT_FALSE(Engine::WrapToInt32(std::numeric_limits<long double>::infinity(), result));
    EXPECT_FALSE(Engine::WrapToInt32(std::numeric_limits<long double>::quiet_NaN(), result));
}

TEST(NumberTest, TruncateRoundedRoundsBeforeTruncating) {
    int64_t result = 0;
    // The binary quotient can fall just short of 3, where plain truncation would give 2. The
    // rounding is far finer than whole numbers, as 0.999 still gives 0 below.
    ASSERT_TRUE(Engine::TruncateRounded(0.9L / 0.3L, result));
    EXPECT_EQ(result, 3);
    ASSERT_TRUE(Engine::TruncateRounded(-3.5L, result));
    EXPECT_EQ(result, -3);
    ASSERT_TRUE(Engine::TruncateRounded(0.999L, result));
    EXPECT_EQ(result, 0);
    // 1e18 fits in int64_t, yet it is already outside the accepted range.
    EXPECT_FALSE(Engine::TruncateRounded(1e18L, result));
    EXPECT_FALSE(Engine::TruncateRounded(std::numeric_limits<long double>::infinity(), result));
}

} // namespace
