/*
 * Pins down how message texts are filled with inserts and how long texts are shortened for
 * display. FormatInserts reports a bad format by returning false, while FormatMes turns the same
 * failure into an EDos. The numbered form of FormatMes first looks the text up in the loaded
 * message file, which is why that test needs a ProgramFolder.
 */
#include "common/MessageFormat.h"
#include "base/Errors.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct FormatCase {
    const char* text;
    const char* expected;
};

TEST(MessageFormatTest, WindowsInsertRules) {
    const LString args[] = {"one", "two", "three"};
    // At most two digits make an insert number: "%123" is insert 12, which is missing and gives
    // nothing, followed by a plain 3. "%0" ends the text at once, and a percent sign before an
    // unknown letter stays.
    const FormatCase cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"%1", "one"},
        {"%2 and %1", "two and one"},
        {"%1%2%3", "onetwothree"},
        {"%3!s! done", "three done"},
        {"100%%", "100%"},
        {"a%nb", "a\r\nb"},
        {"a%rb%tc", "a\rb\tc"},
        {"end%0 ignored %1", "end"},
        {"%0", ""},
        {"x% y", "x y"},
        {"x%.y%!z", "x.y!z"},
        {"%-%,%\\", "-,\\"},
        {"%4 missing", " missing"},
        {"%99 missing", " missing"},
        {"%10", ""},
        {"%123", "3"},
        {"%q stays", "%q stays"},
        {"trailing %", "trailing %"},
        {"%%1", "%1"},
        {"line\r\nbreaks\r\nstay", "line\r\nbreaks\r\nstay"},
    };
    for (const FormatCase& c : cases) {
        // The preset text proves that result is replaced even when the formatted text is empty, as
        // for "%0".
        LString result("untouched");
        ASSERT_TRUE(FormatInserts(c.text, args, 3, result)) << c.text;
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST(MessageFormatTest, InsertedTextsAreNotFormattedAgain) {
    const LString args[] = {"%2", "x"};
    LString result;
    ASSERT_TRUE(FormatInserts("<%1>", args, 2, result));
    EXPECT_EQ(result, "<%2>");
}

TEST(MessageFormatTest, NothingIsReadPastTheArguments) {
    LString result;
    ASSERT_TRUE(FormatInserts("%1|%2|%3", nullptr, 0, result));
    EXPECT_EQ(result, "||");
    EXPECT_EQ(FormatMes("%1 %2 %3", "a"), "a  ");
    EXPECT_EQ(FormatMes("%1 %2 %3", "a", "b"), "a b ");
}

TEST(MessageFormatTest, OtherFormatsThanStringsFail) {
    const LString args[] = {"one"};
    for (const char* text : {"%1!d!", "%1!x! text", "%1!", "%1!s", "%1!!", "%1!-10s!"}) {
        LString result("untouched");
        EXPECT_FALSE(FormatInserts(text, args, 1, result)) << text;
        // A failed call must leave result alone, even where plain text follows the bad insert.
        EXPECT_EQ(result, "untouched");
        EXPECT_THROW(FormatMes(text, "one"), EDos) << text;
    }
    try {
        FormatMes("%1!d!", "one");
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), 87);
    }
}

TEST(MessageFormatTest, NumberedShorthandsFormatTheMessage) {
    ProgramFolder program;
    program.LoadMessageFile("52=Cannot open %1 (error %2)\r\n");
    EXPECT_EQ(FormatMes(52, "a.gif", "0"), "Cannot open a.gif (error 0)");
    EXPECT_EQ(FormatMes(52, "a.gif"), "Cannot open a.gif (error )");
    EXPECT_EQ(FormatMes(52, "a", "b", "c"), "Cannot open a (error b)");
    EXPECT_EQ(FormatMes(77, "x"), "Mes#77");
}

TEST(MessageFormatTest, QuotedTextsShowByteZeroAndFitAScreenLine) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The limit is 80 columns: 81 letters become 77 plus three dots. A zero byte is shown as two
    // characters, so after 76 letters it would reach column 78; it is dropped whole instead of
    // being cut after the backslash.
    const Case cases[] = {
        {"index.zmt", "index.zmt"},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(81, 'a'), std::string(77, 'a') + "..."},
        {std::string(20 * 1024 * 1024, 'b'), std::string(77, 'b') + "..."},
        {std::string("a.zmt\0x", 7), "a.zmt\\0x"},
        {std::string(76, 'c') + std::string("\0\0", 2) + std::string(10, 'c'),
         std::string(76, 'c') + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedText(LString(c.text)).ToStdString(), c.quoted) << c.text.size();
    EXPECT_EQ(QuotedText(LString(std::string(100, 'd')), 10).ToStdString(), "ddddddd...");
}

} // namespace
