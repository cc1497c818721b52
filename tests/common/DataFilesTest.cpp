// The configuration and message files the distribution ships.
#include "common/Config.h"
#include "common/LineStore.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Shipped message files that MessagesAreNotEmptyAndFormatWithoutFailure loads in turn. The tests
// above it name their files themselves.
const char* const MessageFiles[] = {"english.mes", "russian.mes"};

// Keys the code asks for by number or by name.
const int NumericKeys[] = {9, 52, 53};
const char* const NameKeys[] = {"FilterTXT",   "FilterHTML",   "FilterZMT", "FilterRM",
                                "FilterCSS",   "FilterImages", "FilterAll", "PanelFont",
                                "BtnWordWrap", "FontSample",   "NoSet",     "LanguageFull",
                                "BtnCancel"};

LString DataPath(const char* name) {
    // The build's native data path is turned into the program's backslash form first, so the name
    // has to be joined with a backslash too.
    return platform::FromNativePath(ZIMRA_SOURCE_DATA) + "\\" + name;
}

std::string ReadData(const char* name) {
    LString bytes;
    // ASSERT_TRUE needs a void function, so a failed read is recorded here and the caller goes on
    // with whatever `bytes` holds.
    EXPECT_TRUE(platform::ReadWholeFile(DataPath(name), bytes)) << name;
    return bytes.ToStdString();
}

std::set<std::string> KeysOf(const std::string& text) {
    LineStore store;
    store.SetText(LString(text));
    std::set<std::string> keys;
    for (const LString& line : store.Lines()) {
        const std::string s = line.ToStdString();
        // The key is the text before the first '=', so "52=a=b" gives "52". Lines without '=' are
        // skipped, and a repeated key folds into one set entry.
        if (s.find('=') != std::string::npos)
            keys.insert(s.substr(0, s.find('=')));
    }
    return keys;
}

TEST(DataFilesTest, EveryLineEndsWithCrLf) {
    for (const char* name : {"ZIMRA.cfg", "english.mes", "russian.mes"}) {
        const std::string text = ReadData(name);
        // This must stop the test on an empty text: size() - 2 would wrap to a huge position and
        // substr would throw.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
        // The pair is checked from both sides, so a lone LF and a lone CR both fail, and the
        // message gives the byte offset.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << " at " << i;
            }
            if (text[i] == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << " at " << i;
            }
        }
    }
}

TEST(DataFilesTest, TheEnglishFileIsAsciiAndTheRussianOneIsCyrillic) {
    for (const char c : ReadData("english.mes"))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    int cyrillic = 0;
    for (const char c : ReadData("russian.mes")) {
        const unsigned char b = static_cast<unsigned char>(c);
        EXPECT_NE(b, 0x98) << "undefined in windows-1251";
        // In windows-1251 the letters from А to я fill 0xC0 to 0xFF. Ё and ё lie below that range
        // and are not counted.
        if (b >= 0xC0)
            ++cyrillic;
    }
    EXPECT_GT(cyrillic, 100);
}

TEST(DataFilesTest, BothLanguagesHoldTheSameKeysAndAllThatTheCodeUses) {
    const std::set<std::string> english = KeysOf(ReadData("english.mes"));
    const std::set<std::string> russian = KeysOf(ReadData("russian.mes"));
    // Since the two sets must be equal, the lookups below need to test the English one only.
    EXPECT_EQ(english, russian);
    for (const int key : NumericKeys)
        EXPECT_EQ(english.count(std::to_string(key)), 1u) << key;
    for (int key = 100001; key <= 100017; ++key)
        EXPECT_EQ(english.count(std::to_string(key)), 1u) << key;
    for (const char* key : NameKeys)
        EXPECT_EQ(english.count(key), 1u) << key;
}

TEST(DataFilesTest, MessagesAreNotEmptyAndFormatWithoutFailure) {
    for (const char* file : MessageFiles) {
        // Drops the messages of the previous file, so that a key lacking in russian.mes is not
        // answered from english.mes.
        UnloadMessages();
        LoadMessages(DataPath(file));
        // A number without a message yields "Mes#" and the number. rfind with position 0 tests for
        // that prefix at the start only.
        for (const int key : NumericKeys)
            EXPECT_NE(Mes(key).ToStdString().rfind("Mes#", 0), 0u) << file << " " << key;
        // A name without a message comes back unchanged, so a result that differs from the key
        // shows that a text was found.
        for (const char* key : NameKeys)
            EXPECT_NE(MesName(key), key) << file << " " << key;
    }
    UnloadMessages();
}

TEST(DataFilesTest, TheShippedConfigurationLoadsAsItIs) {
    ScratchFolder folder;
    // LoadConfig may add to the file it reads, so it works on a copy and the comparison below can
    // show a change.
    folder.Write("ZIMRA.cfg", ReadData("ZIMRA.cfg"));
    // The program folder is global state and has to be put back for the tests that follow.
    const LString saved = ProgramDir();
    SetProgramDir(folder.ProgramPath());
    LoadConfig();
    EXPECT_EQ(folder.Read("ZIMRA.cfg"), ReadData("ZIMRA.cfg")); // nothing had to be added
    EXPECT_EQ(GetConfig("MesFile"), "english.mes");
    EXPECT_EQ(GetConfig("CharSet"), "windows-1251");
    EXPECT_EQ(GetConfigInt("TabSize", 0), 4);
    EXPECT_TRUE(GetConfigBool("HL", false));
    SetProgramDir(saved);
}

} // namespace
