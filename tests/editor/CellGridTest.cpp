/*
 * Checks the cell grid on its own: changed cells are gathered into runs for painting, pixels are
 * turned into rows and columns, pixel sizes into grid sizes, and a colour pair into its selected
 * form. The run tests write straight into the character, attribute and selection arrays and then
 * call TakeChangedRuns, which reports what differs since the previous call. A first call after
 * Resize reports complete rows, so a test takes those before making its own change.
 */
#include "editor/CellGrid.h"
#include "editor/SelectionColors.h"

#include <gtest/gtest.h>

namespace {

using namespace editor;

// The table is indexed by character; true lets a character continue the run to its left. A local
// std::array starts with indeterminate values, hence the fill.
std::array<bool, 256> AllJoin() {
    std::array<bool, 256> joins;
    joins.fill(true);
    return joins;
}

TEST(CellGridTest, OnlyTheChangedCellsRunIsTaken) {
    CellGrid grid;
    grid.Resize(10, 3);
    std::vector<CellRun> runs;
    grid.TakeChangedRuns(AllJoin(), runs); // the first paint takes every row
    EXPECT_EQ(runs.size(), 3u);
    runs.clear();
    grid.TakeChangedRuns(AllJoin(), runs);
    EXPECT_TRUE(runs.empty());

    grid.Chars()[grid.Index(4, 1)] = 'x';
    grid.Attrs()[grid.Index(7, 1)] = 3;
    grid.TakeChangedRuns(AllJoin(), runs);
    ASSERT_EQ(runs.size(), 2u);
    // The run reaches to the following cells of the same attribute.
    EXPECT_EQ(runs[0].row, 1);
    EXPECT_EQ(runs[0].column, 4);
    EXPECT_EQ(runs[0].length, 3);
    // The run from column 4 stopped here because the attribute differs. Cell 8 still has the old
    // attribute, so this run is one cell long.
    EXPECT_EQ(runs[1].column, 7);
    EXPECT_EQ(runs[1].attr, 3);
    EXPECT_EQ(runs[1].length, 1);
}

TEST(CellGridTest, RunsStopAtSelectionChangesAndOddWidthCharacters) {
    CellGrid grid;
    grid.Resize(6, 1);
    std::vector<CellRun> runs;
    grid.TakeChangedRuns(AllJoin(), runs);
    runs.clear();
    std::array<bool, 256> joins = AllJoin();
    joins['W'] = false;
    // Changes at columns 0, 2 and 4 split the row into 0-1, 2-3 and the selected rest. 'W' may not
    // join what precedes it, yet the blank cell after it may join 'W'.
    grid.Chars()[0] = 'a';
    grid.Chars()[2] = 'W';
    grid.SelFlags()[4] = CellSelected;
    grid.TakeChangedRuns(joins, runs);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[1].column, 2); // the odd character starts its own run
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_TRUE(runs[2].selected);
}

TEST(CellGridTest, ClickInTheRightHalfOfACellCountsForTheNextColumn) {
    CellGrid grid;
    grid.SetCellSize(8, 16);
    int row;
    int column;
    grid.GetScreenPos(3, 20, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    grid.GetScreenPos(4, 0, row, column);
    EXPECT_EQ(column, 1);
    grid.SetLeftField(20);
    EXPECT_EQ(grid.ScreenBegin(), 23);
    // This is 11 pixels into the text: one whole cell of 8 and 3 more, still the left half of
    // column 1.
    grid.GetScreenPos(23 + 8 + 3, 0, row, column);
    EXPECT_EQ(column, 1);
}

TEST(CellGridTest, ZeroCellSizesNeverDivideByZero) {
    CellGrid grid;
    // Starting from -1 proves that the call really writes zeros when no cell size has been set.
    int row = -1;
    int column = -1;
    grid.GetScreenPos(100, 100, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    grid.SetCellSize(0, 0);
    EXPECT_EQ(grid.CharWidth(), 1);
    int cols;
    int rows;
    grid.GridSizeFor(50, 40, cols, rows);
    // With cells of 1 by 1, the expected values agree with (50 - 1) / 1 columns and 40 / 1 + 1
    // rows.
    EXPECT_EQ(cols, 49);
    EXPECT_EQ(rows, 41);
}

TEST(CellGridTest, RightReserveAddsAPartlyVisibleColumn) {
    CellGrid grid;
    grid.SetCellSize(8, 16);
    int cols;
    int rows;
    grid.GridSizeFor(85, 100, cols, rows);
    EXPECT_EQ(cols, 10);
    EXPECT_EQ(rows, 7);
    grid.SetRightReserv(true);
    grid.GridSizeFor(85, 100, cols, rows);
    EXPECT_EQ(cols, 11);
}

struct InvCase {
    Colour text;
    Colour back;
    Colour selectedText;
    Colour selectedBack;
};

class InvColorTest : public ::testing::TestWithParam<InvCase> {};

TEST_P(InvColorTest, SelectedColours) {
    Colour text = GetParam().text;
    Colour back = GetParam().back;
    GetInvColor(text, back);
    EXPECT_EQ(text, GetParam().selectedText);
    EXPECT_EQ(back, GetParam().selectedBack);
}

// The expected back is the plain complement, as in 0xFFFFFF - 0x202020 = 0xDFDFDF; only the text
// colour is adjusted. In the three adjusted rows the text ends 0x65 per channel away from the
// back, for example 0xDF - 0x7A.
INSTANTIATE_TEST_SUITE_P(Cases, InvColorTest,
                         ::testing::Values(
                             // Black on white: white on black, no shift.
                             InvCase{0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000},
                             // Far enough apart after complementing: kept.
                             InvCase{0x808080, 0xFFFFFF, 0x7F7F7F, 0x000000},
                             // Too close and brighter: shifting cannot help, derived from the back.
                             InvCase{0x000000, 0x202020, 0x7A7A7A, 0xDFDFDF},
                             // Too close and darker: derived from the background, brightened.
                             InvCase{0xFFFFFF, 0xE0E0E0, 0x848484, 0x1F1F1F},
                             // Too close and darker: one shift of the text colour is enough.
                             InvCase{0x606060, 0x505050, 0x4A4A4A, 0xAFAFAF}));

} // namespace
