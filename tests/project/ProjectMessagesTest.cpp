// The message keys the project code uses are in both shipped message files.
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the same checks on each language file, so a key added to one and forgotten in the other
// fails here.
TEST(ProjectMessagesTest, BothLanguagesCarryTheProjectMessages) {
    for (const char* file : {"english.mes", "russian.mes"}) {
        // Emptying the table first keeps a key from being found just because the file before had
        // it.
        UnloadMessages();
        LoadMessages(platform::FromNativePath(std::string(ZIMRA_SOURCE_DATA) + "/" + file));
        for (const int key : {6, 60, 61, 82, 91}) {
            // rfind from position 0 can match only at the start, so this asks whether the text
            // begins with "Mes#", the mark of a missing number.
            EXPECT_NE(Mes(key).ToStdString().rfind("Mes#", 0), 0u) << file << " " << key;
            EXPECT_NO_THROW(FormatMes(key, "x")) << file << " " << key;
        }
        const LString nul = MesName("ProjectLineHasNul");
        // A missing named message comes back as its own name.
        EXPECT_NE(nul, "ProjectLineHasNul") << file;
        // The third insert is four visible characters, a backslash and a zero among them, not a
        // zero byte.
        const std::string line = FormatMes(nul, "site.zmp", "3", "a\\0b").ToStdString();
        for (const char* part : {"site.zmp", "3", "a\\0b"})
            EXPECT_NE(line.find(part), std::string::npos) << file << " " << part;
        const LString link = MesName("OutputThroughLink");
        LString linked;
        const LString inserts[] = {"img\\a.gif", "a.gif", "/site/img", "/elsewhere"};
        ASSERT_TRUE(FormatInserts(link, inserts, 4, linked)) << file;
        for (const LString& insert : inserts)
            EXPECT_NE(linked.ToStdString().find(insert.ToStdString()), std::string::npos)
                << file << " " << insert.ToStdString();
        const LString text = MesName("BadOutputName");
        EXPECT_NE(text, "BadOutputName") << file;
        const std::string formatted = FormatMes(text, "..\\x", "a.zmt").ToStdString();
        EXPECT_NE(formatted.find("..\\x"), std::string::npos) << file;
        EXPECT_NE(formatted.find("a.zmt"), std::string::npos) << file;
    }
    UnloadMessages();
}

} // namespace
