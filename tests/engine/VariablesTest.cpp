/*
 * Checks how a TVariables scope orders its keys and treats them as a tree, where byte 1 separates
 * the levels. Fill writes test keys with the readable "|" turned into that byte, and Keys turns
 * them back for comparison. The expectations rest on byte 1 sorting before other bytes, so that a
 * key's descendants directly follow it. Neighbours such as "AB", which share a prefix without
 * being descendants, test the limits of each operation.
 */
#include "engine/Variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys are written with "|" for the separator byte 1.
std::string Key(std::string text) {
    for (char& c : text)
        if (c == '|')
            c = '\1';
    return text;
}

std::string Shown(std::string key) {
    for (char& c : key)
        if (c == '\1')
            c = '|';
    return key;
}

std::vector<std::string> Keys(const TVariables& scope) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : scope.Items())
        keys.push_back(Shown(key.ToStdString()));
    return keys;
}

void Fill(TVariables& scope, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        scope.Set(Key(key), LString("v"));
}

TEST(VariablesTest, DescendantsFollowTheirKeyDirectly) {
    TVariables scope;
    Fill(scope, {"AB", "A|x", "A", "A|x|1", "A|xy", "A|x\x01", "A\x05", "A|", "B", "a|y"});
    // Byte 5 sorts after the subscripts of A; "A|x" and its own before "A|xy".
    EXPECT_EQ(Keys(scope), (std::vector<std::string>{"A", "A|", "A|x", "A|x|", "A|x|1", "A|xy",
                                                     "a|y", "A\x05", "AB", "B"}));
}

TEST(VariablesTest, KeysIgnoreLetterCase) {
    TVariables scope;
    scope.Set("abc", LString("1"));
    // Replaces the value stored under "abc" instead of adding an entry, hence the count of 1 and
    // the value "2" below.
    scope.Set("ABC", LString("2"));
    ASSERT_EQ(scope.Count(), 1);
    ASSERT_NE(scope.Get("Abc"), nullptr);
    EXPECT_EQ(*scope.Get("aBC"), "2");
    // Cyrillic letters fold too (code page 1251): \xE0 is a, \xC0 is A.
    scope.Set("\xE0", LString("3"));
    EXPECT_EQ(*scope.Get("\xC0"), "3");
    scope.Remove("ABC");
    EXPECT_EQ(scope.Get("abc"), nullptr);
}

TEST(VariablesTest, DataOfTellsValueAndDescendants) {
    TVariables scope;
    Fill(scope, {"A", "A|1", "B|1", "C", "D|1|2"});
    // The tens digit says that the key has a value, the units digit that it has descendants: "A"
    // gives 11, "C" 10, "B" 1 through "B|1", and "E" 0. The empty key gives 1 because the stored
    // keys count as its descendants.
    const struct {
        const char* key;
        int data;
    } cases[] = {
        {"A", 11}, {"A|1", 10}, {"B", 1}, {"B|1", 10}, {"C", 10},
        {"D", 1},  {"D|1", 1},  {"E", 0}, {"A|2", 0},  {"", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope.DataOf(Key(c.key)), c.data) << c.key;
    scope.Set("", LString("root"));
    EXPECT_EQ(scope.DataOf(""), 11);
    // The last entry with a value has no descendants.
    EXPECT_EQ(scope.DataOf(Key("D|1|2")), 10);
}

TEST(VariablesTest, NextKeyWalksOneLevel) {
    TVariables scope;
    Fill(scope, {"A|1", "A|1|x", "A|2", "A|10", "A|b", "B", "C|1"});
    // A key ending in the separator asks for the first key of that level, and the same form comes
    // back when the level is used up. "A|1" gives "A|10", passing over the deeper "A|1|x"; "A|10"
    // precedes "A|2" because subscripts compare as text. "C" is found although only "C|1" was
    // stored.
    const struct {
        const char* key;
        const char* next;
    } cases[] = {
        {"A|", "A|1"},     {"A|1", "A|10"},   {"A|10", "A|2"}, {"A|2", "A|b"}, {"A|b", "A|"},
        {"A|1|", "A|1|x"}, {"A|1|x", "A|1|"}, {"A", "B"},      {"B", "C"},     {"C", "|"},
        {"", "A"},         {"Z|", "Z|"},      {"A|0", "A|1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(scope.NextKey(Key(c.key)).ToStdString()), c.next) << c.key;
}

TEST(VariablesTest, KillTreeRemovesOnlyTheKeyAndItsDescendants) {
    TVariables scope;
    // "AB" and "A\x05" begin with A but lack the separator after it, so they must outlive the
    // kill.
    Fill(scope, {"A", "A|1", "A|1|2", "AB", "A\x05", "B"});
    scope.KillTree("a");
    EXPECT_EQ(Keys(scope), (std::vector<std::string>{"A\x05", "AB", "B"}));
    Fill(scope, {"C|1", "C|1|1", "C|2"});
    scope.KillTree(Key("C|1"));
    EXPECT_EQ(Keys(scope), (std::vector<std::string>{"A\x05", "AB", "B", "C|2"}));
    // Descendants go even when the key has no value of its own.
    scope.KillTree("C");
    EXPECT_EQ(scope.DataOf("C"), 0);
}

TEST(VariablesTest, CompareKeysIsATotalCaseInsensitiveOrder) {
    EXPECT_EQ(CompareKeys("abc", "ABC"), 0);
    EXPECT_LT(CompareKeys("A", Key("A|")), 0);
    // The explicit length keeps the zero byte in the string; the separator sorts even before that
    // byte.
    EXPECT_LT(CompareKeys(Key("A|"), std::string("A\0", 2)), 0);
    EXPECT_LT(CompareKeys("a", "B"), 0);
    EXPECT_GT(CompareKeys("\xE0", "z"), 0);
    EXPECT_TRUE(IsDescendantKey(Key("a|1"), "A"));
    EXPECT_FALSE(IsDescendantKey("AB", "A"));
    EXPECT_FALSE(IsDescendantKey("A", "A"));
}

} // namespace
