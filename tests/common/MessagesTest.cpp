/*
 * Tests the message store: loading a file, looking texts up by number or by name, and what comes
 * back when there is no text. LoadMessageFile writes the given bytes into the scratch folder and
 * loads them. A missing or empty entry gives "Mes#" and the number, or the name itself, so callers
 * still get something to show.
 */
#include "common/Messages.h"
#include "base/Errors.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class MessagesTest : public ::testing::Test {
protected:
    ProgramFolder program;
};

TEST_F(MessagesTest, NumbersAndNamesFallBackWhenAbsentOrEmpty) {
    program.LoadMessageFile("12=twelve\r\n52=\r\nBtnCancel=Cancel\r\nEmptyName=\r\n");
    EXPECT_TRUE(MessagesLoaded());
    EXPECT_EQ(Mes(12), "twelve");
    EXPECT_EQ(Mes(52), "Mes#52");
    EXPECT_EQ(Mes(53), "Mes#53");
    EXPECT_EQ(Mes(-7), "Mes#-7");
    EXPECT_EQ(MesName("BtnCancel"), "Cancel");
    EXPECT_EQ(MesName("btncancel"), "Cancel");
    EXPECT_EQ(MesName("EmptyName"), "EmptyName");
    EXPECT_EQ(MesName("NotThere"), "NotThere");
}

TEST_F(MessagesTest, NumericKeysAreMatchedWhole) {
    // The longer key 120 stands first in the file, so a lookup that matched only the start of a
    // key could return the wrong text for 1 or 12.
    program.LoadMessageFile("120=a hundred and twenty\n12=twelve\n1=one\n12a=not a number\n");
    EXPECT_EQ(Mes(1), "one");
    EXPECT_EQ(Mes(12), "twelve");
    EXPECT_EQ(Mes(120), "a hundred and twenty");
    EXPECT_EQ(Mes(2), "Mes#2");
}

TEST_F(MessagesTest, TheStoreIsSortedSoTheFirstLineInSortedOrderWins) {
    program.LoadMessageFile("Key=second\r\nKEY=first\r\n");
    // "KEY=first" sorts before "Key=second" (case-insensitively: F before S).
    EXPECT_EQ(MesName("key"), "first");
}

TEST_F(MessagesTest, AStrayLineWithoutANameDoesNotFillEmptyTexts) {
    program.LoadMessageFile("=stray\r\n");
    EXPECT_EQ(MesName(""), "");
}

TEST_F(MessagesTest, CodePageBytesComeBackUnchanged) {
    program.LoadMessageFile("BtnCancel=\xCE\xF2\xEC\xE5\xED\xE0\r\n"); // "Отмена" in 1251
    EXPECT_EQ(MesName("BTNCANCEL"), "\xCE\xF2\xEC\xE5\xED\xE0");
}

TEST_F(MessagesTest, AnUnreadableFileRaises) {
    EXPECT_THROW(LoadMessages(program.folder.ProgramPath("missing.mes")), EDos);
    // MesFile absent names the program folder itself.
    EXPECT_THROW(LoadMessages(ProgramDir() + "\\"), EDos);
}

TEST_F(MessagesTest, BadFilesLoadWithoutHarm) {
    std::string binary;
    // The factor 193 is odd, so 256 steps in a row yield each byte value once; 8192 steps go round
    // 32 times.
    for (int i = 0; i < 8192; ++i)
        binary += static_cast<char>((i * 193 + 11) & 0xFF);
    const std::string cases[] = {
        "",
        binary,
        std::string(2 << 20, '='),
        "line without equals\r\nanother\r",
        std::string("52\0=x\r\n", 7),
        "52=" + std::string(1 << 20, 'y'),
    };
    for (const std::string& bytes : cases) {
        ASSERT_NO_THROW(program.LoadMessageFile(bytes));
        EXPECT_EQ(Mes(9), "Mes#9");
        EXPECT_EQ(MesName("NoSuchKey"), "NoSuchKey");
    }
    // Each load replaces the store, so after the loop it holds the last case, whose message 52 is
    // 1 << 20 characters long.
    EXPECT_EQ(Mes(52).Length(), 1 << 20);
}

} // namespace
