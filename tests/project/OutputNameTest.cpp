#include "project/OutputName.h"

#include "base/Errors.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OutputNameTest, SubFoldersAreAllowed) {
    for (const char* name :
         {"index.html", "img\\logo.gif", "a\\b\\c.html", "img/logo.gif", "..a.html", "a..b", "...",
          "x\\.hidden", "\xC8\xED\xE4\xE5\xEA\xF1.html", "name with spaces.html", "a.\\b"})
        EXPECT_TRUE(IsSafeOutputName(name)) << name;
}

TEST(OutputNameTest, NamesThatLeaveTheDestinationAreRefused) {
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
    EXPECT_EQ(OutputFilePath("C:\\", "a.html", "a.zmt"), "C:\\a.html");
    EXPECT_THROW(OutputFilePath("\\srv\\site", "\\a.gif", "a.gif"), Exception);
}

} // namespace
