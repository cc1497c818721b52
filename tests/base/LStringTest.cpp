/*
 * Exercises the byte string, from construction and growth through searching, editing and splitting
 * to number reading and the packed item list. Positions count from 1. A miss is 0 from Pos but -1
 * from Find, SkipChars and the FindFirstOf searches, so the results are not interchangeable. The
 * length is stored apart from the bytes, which makes zero bytes ordinary content. The case tests
 * expect windows-1251 as the current code page.
 */
#include "base/LString.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

namespace {

LString Bytes(std::initializer_list<int> bytes) {
    LString s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

TEST(LStringTest, ConstructionAndConversion) {
    EXPECT_EQ(LString(), "");
    EXPECT_EQ(LString('x', 3), "xxx");
    EXPECT_EQ(LString(true), "1");
    EXPECT_EQ(LString(false), "0");
    EXPECT_EQ(LString(-42), "-42");
    EXPECT_EQ(LString(0), "0");
    EXPECT_EQ(LString(4294967295u), "4294967295");
    // Written as a subtraction because 2147483648 does not fit in an int, so its negation would
    // not be an int literal.
    EXPECT_EQ(LString(static_cast<int>(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(LString::Hex(0x3C, 2), "3C");
    // Hex keeps the lowest digits when the number needs more than the asked width.
    EXPECT_EQ(LString::Hex(0xABC, 2), "BC");
    const LString withNul("a\0b", 3);
    EXPECT_EQ(withNul.Length(), 3);
    EXPECT_EQ(withNul[2], '\0');
}

TEST(LStringTest, CopiesAreIndependentAndGrowthKeepsBytes) {
    LString a("short");
    LString b = a;
    b += " and now long enough to leave the inline buffer";
    EXPECT_EQ(a, "short");
    LString c = std::move(b);
    // 5 bytes of "short" and 47 appended ones.
    EXPECT_EQ(c.Length(), 52);
    LString big;
    for (int i = 0; i < 10000; ++i)
        big += static_cast<char>('a' + i % 26);
    EXPECT_EQ(big.Length(), 10000);
    EXPECT_EQ(big[10000], 'a' + 9999 % 26);
    // The source lies in the very buffer that growth may replace, so its bytes must be copied
    // before the old buffer goes. Position 10001 then starts the second copy.
    big += big; // appending itself
    EXPECT_EQ(big.Length(), 20000);
    EXPECT_EQ(big.SubString(10001, 3), "abc");
}

TEST(LStringTest, AccessOutsideFailsTheAssertion) {
    const LString s("abc");
    try {
        (void)s[4];
        FAIL();
    } catch (const Exception& e) {
        // rfind with position 0 matches only at the start, which leaves the line number at the end
        // of the message open.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Assertion failed: pos>0&&pos<=length, file: LString, line: ", 0),
                  0u);
    }
}

TEST(LStringTest, CompareIsUnsignedAndShorterFirst) {
    EXPECT_LT(LString::Compare("ab", "abc"), 0);
    // 0xE0 is 224 and 'z' is 122; as signed chars the order would be reversed.
    EXPECT_GT(LString::Compare(Bytes({0xE0}), "z"), 0);
    EXPECT_EQ(LString::Compare("abc", "abc"), 0);
}

TEST(LStringTest, Search) {
    const LString s("abcabc");
    EXPECT_EQ(s.Pos(""), 1);
    EXPECT_EQ(s.Pos("ca"), 3);
    EXPECT_EQ(s.Pos("x"), 0);
    EXPECT_EQ(LString("abc").Find("c", 5, true), -1);
    // The match at 2 lies before the start position, so the one at 5 is found.
    EXPECT_EQ(s.Find("bc", 3, true), 5);
    EXPECT_EQ(s.Find("BC", 1, false), 2);
    // Case-insensitive search folds ASCII only.
    EXPECT_EQ(Bytes({0xE0}).Find(Bytes({0xC0}), 1, false), -1);
    // The quotes at 4 and 7 enclose the comma at 6, so the first free one is at 8. A quote that is
    // never closed, as in the next case, hides everything after it.
    EXPECT_EQ(LString("a,b\"x,\",c").FindFirstOfUnquoted(",", 3), 8);
    EXPECT_EQ(LString("a\"b,").FindFirstOfUnquoted(",", 1), -1);
    EXPECT_EQ(s.FindFirstOf("c", 0), -1);
    EXPECT_EQ(LString("  x").SkipChars(" ", 1), 3);
    EXPECT_EQ(LString("   ").SkipChars(" ", 1), -1);
    EXPECT_EQ(LString("key=value").Before('='), "key");
    EXPECT_EQ(LString("nothing").Before('='), "nothing");
}

TEST(LStringTest, Lines) {
    EXPECT_EQ(Bytes({'a', '\r', '\n', '\n', '\r', 'b'}).LineBreaks(100), 2);
    // A break at the given position counts as passed: \n stands at 3, so position 3 already
    // belongs to the line starting at 4.
    EXPECT_EQ(LString("ab\ncd").LineStart(3), 4);
    EXPECT_EQ(LString("ab\ncd").LineStart(2), 1);
}

TEST(LStringTest, Editing) {
    EXPECT_EQ(LString("abc").SubString(4, 2), "");
    EXPECT_EQ(LString("abc").SubString(3, 10), "c");
    LString s("abc");
    // One past the end is the last position Replace takes, and there it appends. Anything beyond
    // raises, whereas SubString and Delete clip to the text or do nothing.
    s.Replace(4, 0, "d");
    EXPECT_EQ(s, "abcd");
    EXPECT_THROW(LString("abc").Replace(5, 0, "d"), Exception);
    s = "abcdef";
    s.Delete(2, 100);
    EXPECT_EQ(s, "a");
    s.Delete(5, 1);
    EXPECT_EQ(s, "a");
    s = "hello world";
    s.Replace(1, 5, "bye");
    EXPECT_EQ(s, "bye world");
    // The replacement is the string being changed, so it must be kept intact while the bytes move:
    // "bye" gives way to "bye world", and " world" follows.
    s.Replace(1, 3, s);
    EXPECT_EQ(s, "bye world world");

    LString spaces("  a   b  ");
    spaces.CollapseSpaces();
    EXPECT_EQ(spaces, "a b");
    EXPECT_EQ(LString("  x  ").Trim(), "x");
    EXPECT_EQ(LString("  x  ").TrimLeft(), "x  ");
    EXPECT_EQ(LString("  x  ").TrimRight(), "  x");
    EXPECT_EQ(LString(" \t x").TrimLeftBlanks(), "x");

    // A single quote character cannot be both the opening and the closing one, so it stays.
    LString quote("\"");
    quote.Unquote();
    EXPECT_EQ(quote, "\"");
    LString twoQuotes("\"\"");
    twoQuotes.Unquote();
    EXPECT_EQ(twoQuotes, "");

    LString controls = Bytes({'a', 9, 'b', 1});
    controls.ControlsToSpaces();
    EXPECT_EQ(controls, "a b ");
}

TEST(LStringTest, CaseFollowsTheCodePage) {
    // windows-1251: ё/Ё, я/Я; µ has no capital in the page.
    EXPECT_EQ(Bytes({0xB8, 0xFF, 'a'}).UpperCase(), Bytes({0xA8, 0xDF, 'A'}));
    EXPECT_EQ(Bytes({0xA8, 0xDF, 'A'}).LowerCase(), Bytes({0xB8, 0xFF, 'a'}));
    EXPECT_EQ(Bytes({0xB5}).UpperCase(), Bytes({0xB5}));
}

TEST(LStringTest, Recode) {
    LString t;
    // The table has one entry for each byte value, and a zero entry keeps the byte: a becomes b,
    // while b and n stay. An empty table changes nothing.
    for (int b = 0; b < 256; ++b)
        t += static_cast<char>(b == 'a' ? 'b' : 0);
    LString s("banana");
    s.Recode(t);
    EXPECT_EQ(s, "bbnbnb");
    s.Recode(LString());
    EXPECT_EQ(s, "bbnbnb");
}

// The fields first to last of text split at sep, counted from 1 with both ends included.
struct FieldCase {
    const char* text;
    const char* sep;
    int first, last;
    const char* fields;
};

TEST(LStringTest, Fields) {
    // There is always one field more than there are separators, so empty text has one empty field.
    // An empty separator never splits.
    EXPECT_EQ(LString("").FieldCount(','), 1);
    EXPECT_EQ(LString("a,").FieldCount(','), 2);
    EXPECT_EQ(LString("a::b::c").FieldCount(LString("::")), 3);
    EXPECT_EQ(LString("abc").FieldCount(LString("")), 1);
    EXPECT_EQ(LString("a,").Field(',', 2), "");
    EXPECT_EQ(LString("abc").Field(LString(""), 1), "abc");

    // A last field beyond the end is cut back to what exists. A first field of 0, one beyond the
    // end, or a reversed range gives an empty string.
    const FieldCase cases[] = {
        {"a,b,c,d", ",", 2, 3, "b,c"}, {"a,b", ",", 2, 3, "b"},         {"a,b,c", ",", 3, 2, ""},
        {"a,b,c", ",", 0, 2, ""},      {"a,b,c", ",", 4, 4, ""},        {"a,b,c", ",", 1, 1, "a"},
        {"a::b::c", "::", 2, 2, "b"},  {"a::b::c", "::", 2, 9, "b::c"}, {"a::b", "::", 3, 3, ""},
        {",,", ",", 2, 2, ""},
    };
    for (const FieldCase& c : cases) {
        const LString text(c.text);
        EXPECT_EQ(text.Fields(LString(c.sep), c.first, c.last), c.fields)
            << c.text << " " << c.first;
        // For a one-byte separator the char overload must agree with the string one.
        if (std::string_view(c.sep).size() == 1) {
            EXPECT_EQ(text.Fields(c.sep[0], c.first, c.last), c.fields) << c.text << " " << c.first;
        }
    }
    // Missing fields are made up with separators: three fields need two of them, hence "a,,".
    EXPECT_EQ(LString("a").FieldsPadded(',', 1, 3), "a,,");
    EXPECT_EQ(LString("a,b,c,d").FieldsPadded(',', 2, 3), "b,c");
}

TEST(LStringTest, Numbers) {
    // ToInt reads a sign and leading digits, ignores the rest and gives 0 if there are no digits.
    // Values out of range stop at the nearest limit, which for ToUInt makes a negative number 0.
    // IsInt is stricter: an optional minus and digits must be the whole text.
    EXPECT_EQ(LString("-").ToInt(), 0);
    EXPECT_EQ(LString("+12x").ToInt(), 12);
    EXPECT_EQ(LString("").ToInt(), 0);
    EXPECT_EQ(LString("-17").ToInt(), -17);
    EXPECT_EQ(LString("99999999999999999999").ToInt(), 2147483647);
    EXPECT_EQ(LString("-99999999999999999999").ToInt(), -2147483647 - 1);
    EXPECT_EQ(LString("99999999999999999999").ToUInt(), 4294967295u);
    EXPECT_EQ(LString("-5").ToUInt(), 0u);
    EXPECT_FALSE(LString("+1").IsInt());
    EXPECT_TRUE(LString("-0").IsInt());
    EXPECT_FALSE(LString("-").IsInt());
    EXPECT_FALSE(LString("").IsInt());
    EXPECT_FALSE(LString("1a").IsInt());
    EXPECT_TRUE(LString("7").ToBool());
}

TEST(LStringTest, PackedList) {
    LString list;
    EXPECT_TRUE(list.AppendItem("a"));
    EXPECT_TRUE(list.AppendItem(""));
    EXPECT_TRUE(list.AppendItem("bc"));
    EXPECT_EQ(list.ItemCount(), 3);
    // Each item is a two-byte length, low byte first, and its bytes: 3 + 2 + 4 = 9.
    EXPECT_EQ(list.Length(), 9);
    EXPECT_EQ(list.Item(1), "a");
    EXPECT_EQ(list.Item(2), "");
    EXPECT_EQ(list.Item(3), "bc");
    EXPECT_EQ(list.Item(4), "");
    EXPECT_EQ(list.Item(0), "");
    EXPECT_EQ(list.FirstItem(), "a");
    EXPECT_EQ(LString("x").FirstItem(), "");
    // Items returns a packed list, lengths included. The first item takes bytes 1 to 3, so items 2
    // and 3 are the six bytes from 4.
    EXPECT_EQ(list.Items(2, 3), list.SubString(4, 6));
    EXPECT_EQ(list.Items(2, 100), list.SubString(4, 6));
    EXPECT_EQ(list.Items(4, 5), "");
    EXPECT_EQ(LString().ItemCount(), 0);
    // A truncated item is clipped to the bytes present.
    LString truncated = Bytes({5, 0, 'a', 'b'});
    EXPECT_EQ(truncated.Item(1), "ab");
    EXPECT_EQ(truncated.ItemCount(), 1);
}

TEST(LStringTest, PackedListRefusesItemsTooLongForTheirLength) {
    LString list;
    list.AppendItem("a");
    // 65535 is the largest length two bytes can hold; 65536 would be stored as 0. A refused item
    // leaves the list as it was.
    EXPECT_TRUE(list.AppendItem(LString('x', 65535)));
    EXPECT_FALSE(list.AppendItem(LString('x', 65536)));
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Item(2).Length(), 65535);
}

} // namespace
