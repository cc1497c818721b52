// The messages verification shows exist in both shipped languages.
#include "common/LineStore.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Gives the text before the first equals sign of each line, so "47=file %1" yields the key "47".
std::set<std::string> KeysOf(const char* file) {
    LString text;
    // ASSERT_TRUE cannot be used here, as it returns without a value from a function that must
    // return a set.
    EXPECT_TRUE(platform::ReadWholeFile(
        platform::FromNativePath(std::string(ZIMRA_SOURCE_DATA) + "/" + file), text));
    LineStore store;
    store.SetText(text);
    std::set<std::string> keys;
    for (const LString& line : store.Lines()) {
        const std::string s = line.ToStdString();
        const size_t equals = s.find('=');
        // A key with nothing after the sign, such as "47=", is left out, so an empty message
        // counts as missing.
        if (equals != std::string::npos && equals + 1 < s.size())
            keys.insert(s.substr(0, equals));
    }
    return keys;
}

TEST(VerifyMessagesTest, BothMessageFilesHoldTheVerificationTexts) {
    const char* const keys[] = {"38",
                                "47",
                                "50",
                                "51",
                                "VerifyRulesBadLine",
                                "VerifyRulesEmpty",
                                "VerifyModuleFailed",
                                "VerifyChecking",
                                "VerifySummary",
                                "VerifyCancelled"};
    for (const char* file : {"english.mes", "russian.mes"}) {
        const std::set<std::string> present = KeysOf(file);
        // A set holds a key at most once, so the count is 1 when present and 0 when missing.
        for (const char* key : keys)
            EXPECT_EQ(present.count(key), 1u) << file << ": " << key;
    }
}

} // namespace
