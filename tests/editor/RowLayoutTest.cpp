#include "editor/RowLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace editor;

// The rows a line breaks into.
std::vector<std::string> Rows(const std::string& text, int cols, int tabSize = 8) {
    std::vector<std::string> rows;
    int p = 0;
    const int length = static_cast<int>(text.size());
    while (p < length) {
        const int n = WrappedRowLength(text.data(), length, p, cols, tabSize);
        rows.push_back(text.substr(static_cast<size_t>(p), static_cast<size_t>(n)));
        p += n;
        if (p < length && text[static_cast<size_t>(p)] == '\n')
            ++p;
        if (rows.size() > 1000)
            break; // a rule that puts nothing on a row would never end
    }
    return rows;
}

struct WrapCase {
    std::string text;
    int cols;
    std::vector<std::string> rows;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksIntoRows) {
    EXPECT_EQ(Rows(GetParam().text, GetParam().cols), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        // The break falls after the space.
        WrapCase{"aaaa bbbb cccc", 8, {"aaaa ", "bbbb ", "cccc"}},
        // The first row fills the width exactly.
        WrapCase{"aaaa bbbb cccc", 10, {"aaaa bbbb ", "cccc"}},
        // A word without a break character is cut hard.
        WrapCase{std::string(25, 'w'), 10, {std::string(10, 'w'), std::string(10, 'w'), "wwwww"}},
        // A break character that does not fit goes to the next row.
        WrapCase{"abc,de", 3, {"abc", ",de"}}, WrapCase{"ab<cd>", 4, {"ab<", "cd>"}},
        // A row ends before its LF; an empty line is an empty row.
        WrapCase{"ab\n\ncd", 10, {"ab", "", "cd"}},
        // A tab wider than the row still makes progress.
        WrapCase{"\t\tx", 3, {"\t", "\t", "x"}}, WrapCase{"abc", 0, {"a", "b", "c"}}));

TEST(RowLayoutTest, TabsExpandToTheNextStop) {
    const std::string text = "abcdef\tg";
    // A tab at column 6 with tab size 8 occupies columns 6 and 7.
    EXPECT_EQ(ColumnAfter(text.data(), 0, 6, 8), 6);
    EXPECT_EQ(ColumnAfter(text.data(), 0, 7, 8), 8);
    EXPECT_EQ(ColumnAfter(text.data(), 0, 7, 4), 8);
    EXPECT_EQ(ColumnAfter(text.data(), 6, 1, 8, 3), 8);
}

TEST(RowLayoutTest, CharsToColumnReachesAtLeastTheColumn) {
    const std::string text = "ab\tc\nxy";
    const int length = static_cast<int>(text.size());
    EXPECT_EQ(CharsToColumn(text.data(), length, 0, 0, 8), 0);
    EXPECT_EQ(CharsToColumn(text.data(), length, 0, 2, 8), 2);
    EXPECT_EQ(CharsToColumn(text.data(), length, 0, 5, 8), 3); // inside the tab: after it
    EXPECT_EQ(CharsToColumn(text.data(), length, 0, 9, 8), 4);
    EXPECT_EQ(CharsToColumn(text.data(), length, 0, 10, 8), -1); // the LF comes first
    EXPECT_EQ(CharsToColumn(text.data(), length, 5, 3, 8), -1);  // the end comes first
}

} // namespace
