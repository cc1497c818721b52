/*
 * Checks the test an output name must pass before it becomes a path below the destination folder.
 * IsSafeOutputName gives the verdict, CheckOutputName turns a refusal into an Exception quoting
 * both names, and OutputFilePath throws for a refused name before it joins folder and name.
 */
#include "project/OutputName.h"

#include "base/Errors.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OutputNameTest, SubFoldersAreAllowed) {
    // Two dots are refused as a whole component and not as part of one, so ..a.html, a..b and even
    // three dots pass. Both kinds of slash may separate folders.
    for (const char* name :
         {"index.html", "img\\logo.gif", "a\\b\\c.html", "img/logo.gif", "..a.html", "a..b", "...",
          "x\\.hidden", "\xC8\xED\xE4\xE5\xEA\xF1.html", "name with spaces.html", "a.\\b"})
        EXPECT_TRUE(IsSafeOutputName(name)) << name;
    EXPECT_TRUE(IsSafeOutputName(LString(std::string(255, 'a'))));
}

TEST(OutputNameTest, NamesThatLeaveTheDestinationAreRefused) {
    // The elements are std::string so that the name with a NUL inside keeps its three bytes. As a
    // plain pointer it would end after the first letter.
    const std::string cases[] = {
        "",
        "..",
        "..\\x.html",
        "a\\..\\..\\x.html",
        "a\\..",
        "../x.html",
        "a/../../x",
        "\\etc\\passwd",
        "/etc/passwd",
        "\\\\server\\share\\x",
        "C:\\x.html",
        "C:x.html",
        "a:b",
        "a*b.html",
        std::string("a\x01"
                    "b"),
        std::string("a\nb"),
        std::string("a\rb"),
        std::string("a\tb"),
        std::string("a\x7F"),
        std::string("a\0b", 3),
        // A closing separator names a folder; the file would be called "sub".
        "sub\\",
        "sub/",
        "a\\b\\",
        // No file system keeps a name longer than 255 bytes.
        std::string(256, 'a'),
        "img\\" + std::string(300, 'b') + ".gif",
    };
    for (const std::string& name : cases)
        EXPECT_FALSE(IsSafeOutputName(LString(name))) << name;
}

TEST(OutputNameTest, TheErrorNamesTheEntryAndTheOutputName) {
    ProgramFolder program;
    program.LoadMessageFile("BadOutputName=Output %1 of %2 refused\r\n");
    try {
        CheckOutputName("..\\..\\evil.html", "pages\\a.zmt");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Output ..\\..\\evil.html of pages\\a.zmt refused");
    }
    EXPECT_NO_THROW(CheckOutputName("pages\\a.html", "pages\\a.zmt"));
    EXPECT_EQ(OutputFilePath("\\srv\\site", "img\\a.gif", "a.gif"), "\\srv\\site\\img\\a.gif");
    // The folder already ends in a backslash, so no second one is added.
    EXPECT_EQ(OutputFilePath("C:\\", "a.html", "a.zmt"), "C:\\a.html");
    EXPECT_THROW(OutputFilePath("\\srv\\site", "\\a.gif", "a.gif"), Exception);
}

TEST(OutputNameTest, AHugeNameIsQuotedAtMostAScreenLineLong) {
    ProgramFolder program;
    program.LoadMessageFile("BadOutputName=Output %1 of %2 refused\r\n");
    const std::string huge(20 * 1024 * 1024, 'n');
    try {
        // The closing backslash is what gets this name refused. Both names are huge, so both must
        // be shortened in the message.
        CheckOutputName(LString(huge + "\\"), LString(huge + ".zmt"));
        FAIL();
    } catch (const Exception& e) {
        // 77 characters and three dots make 80 for each name.
        const std::string quoted = std::string(77, 'n') + "...";
        EXPECT_EQ(e.Message().ToStdString(), "Output " + quoted + " of " + quoted + " refused");
    }
}

} // namespace
