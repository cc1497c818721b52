/*
 * Checks LineStore, which keeps "name=value" lines in order and looks them up by name without
 * regard to case. Text goes in through SetText and comes back from Text with CRLF line ends.
 */
#include "common/LineStore.h"

#include <gtest/gtest.h>

namespace {

TEST(LineStoreTest, FirstLineWinsAndNamesIgnoreCase) {
    LineStore store;
    // CRLF, a lone LF and a lone CR each end a line, which makes four lines. The first "tabsize"
    // wins, so the value is 8.
    store.SetText("tabsize=8\r\nTabSize=2\nnoequals\rLIB=C:\\lib");
    EXPECT_EQ(store.Lines().size(), 4u);
    EXPECT_EQ(store.Get("TabSize"), "8");
    EXPECT_EQ(store.Get("lib"), "C:\\lib");
    EXPECT_EQ(store.Get("noequals"), "");
    EXPECT_EQ(store.Get("missing"), "");
}

TEST(LineStoreTest, SetReplacesAppendsAndDeletes) {
    LineStore store;
    store.SetText("a=1\r\nx\r\nLIB=old\r\nb= spaced \r\n");
    store.Set("lib", "new");
    store.Set("c", "3");
    EXPECT_EQ(store.Text(), "a=1\r\nx\r\nlib=new\r\nb= spaced \r\nc=3\r\n");
    // Setting an empty value deletes the line, while Set above replaced one in place, name
    // included.
    store.Set("LIB", "");
    EXPECT_EQ(store.Get("LIB"), "");
    EXPECT_EQ(store.Text(), "a=1\r\nx\r\nb= spaced \r\nc=3\r\n");
    EXPECT_EQ(store.Get("b"), " spaced ");
}

TEST(LineStoreTest, SortedLookupFindsNumericKeysExactly) {
    LineStore store;
    // '0' sorts before '=' and 'a' after it, so "120=" comes before "12=" and "12a=" after. The
    // sorted search must therefore compare whole keys.
    store.SetText(
        "120=hundred twenty\r\n12=twelve\r\n12a=no\r\n1=one\r\n52=\r\nBtnCancel=Cancel\r\n");
    store.SortByText();
    EXPECT_EQ(store.Get("12"), "twelve");
    EXPECT_EQ(store.Get("120"), "hundred twenty");
    EXPECT_EQ(store.Get("1"), "one");
    EXPECT_EQ(store.Get("52"), "");
    EXPECT_EQ(store.Get("btncancel"), "Cancel");
    EXPECT_EQ(store.Get("2"), "");
}

TEST(LineStoreTest, EmptyAndBinaryTextDoNotBreakIt) {
    LineStore store;
    store.SetText("");
    EXPECT_TRUE(store.Lines().empty());
    std::string junk;
    // 37 is odd, so 1000 steps run through all 256 byte values, zero, line ends and '=' included.
    for (int i = 0; i < 1000; ++i)
        junk += static_cast<char>((i * 37) & 0xFF);
    store.SetText(LString(junk));
    store.SortByText();
    EXPECT_EQ(store.Get("zzz"), "");
}

} // namespace
