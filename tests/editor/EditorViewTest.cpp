/*
 * Checks what the editor shows: wrapping, tabs, scrolling, the line-number field, caret placement
 * and mouse selection. Keys, mouse messages and scroll codes are sent to a headless editor, and
 * the tests read back row tables, grid cells, scroll bars and painted runs. Offsets count
 * characters from the start of the text, while rows count from the top of the view, so an offset
 * may lie outside the screen. The last test covers nested update blocks, which hold back
 * repainting until the outermost one ends.
 */
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace editor_test;
namespace vk = editor::vk;

// Each line ends with a break, so the text has count + 1 lines, the last of them empty. Several
// expected maximum and end positions rely on this.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(EditorViewTest, WrappedRowsBreakAfterTheSpace) {
    HeadlessEditor edit(8, 6);
    edit.SetLineNum(false);
    // With the left field gone the size is set again, so the wrap width below is 8 columns.
    edit.SetGridSize(8, 6);
    SetText(edit, "aaaa bbbb cccc");
    EXPECT_EQ(edit.RowText(0), "aaaa");
    EXPECT_EQ(edit.RowText(1), "bbbb");
    EXPECT_EQ(edit.RowText(2), "cccc");
    // The blank at the break belongs to the row, which makes its length 5, though RowText leaves
    // it out. A row below the text has the start -1.
    EXPECT_EQ(edit.RowLength(0), 5);
    EXPECT_EQ(edit.RowStart(1), 5);
    EXPECT_EQ(edit.RowStart(3), -1);

    edit.SetGridSize(10, 6);
    // "aaaa bbbb " fills the 10 columns exactly, with its trailing blank counted.
    EXPECT_EQ(edit.RowLength(0), 10);
    EXPECT_EQ(edit.RowText(1), "cccc");
}

TEST(EditorViewTest, TabsExpandInTheGrid) {
    HeadlessEditor edit(20, 4);
    edit.SetLineNum(false);
    edit.SetGridSize(20, 4);
    // The tab begins at column 6. With stops every 8 or every 4 columns the next one is 8, giving
    // two blanks; with stops every 3 it is 9, giving three.
    SetText(edit, "abcdef\tg");
    EXPECT_EQ(edit.RowText(0), "abcdef  g");
    edit.SetTabSize(4);
    EXPECT_EQ(edit.RowText(0), "abcdef  g");
    edit.SetTabSize(3);
    EXPECT_EQ(edit.RowText(0), "abcdef   g");
}

TEST(EditorViewTest, TabSizesOutsideTheRangeBecomeFour) {
    HeadlessEditor edit;
    for (int size : {0, -3, 50, 1000}) {
        // Setting 7 first shows that the 4 comes from the rejected value and is not left over from
        // the previous round. The largest size accepted is 49.
        edit.SetTabSize(7);
        edit.SetTabSize(size);
        EXPECT_EQ(edit.GetTabSize(), 4) << size;
    }
    edit.SetTabSize(49);
    EXPECT_EQ(edit.GetTabSize(), 49);
}

TEST(EditorViewTest, ATabWiderThanANarrowWindowStillLaysOut) {
    HeadlessEditor edit(2, 5);
    edit.SetLineNum(false);
    edit.SetGridSize(2, 5);
    SetText(edit, "\t\tab");
    // A row takes at least one character even when its tab does not fit; otherwise the layout
    // could not advance.
    EXPECT_EQ(edit.RowLength(0), 1);
    EXPECT_EQ(edit.RowLength(1), 1);
    EXPECT_EQ(edit.RowText(2), "ab");
    Press(edit, vk::End, editor::ssCtrl);
    EXPECT_EQ(edit.GetCaret(), 4);
}

TEST(EditorViewTest, EndOnAWrappedRowShowsTheCaretAtThatRowsEnd) {
    HeadlessEditor edit(8, 6);
    edit.SetLineNum(false);
    edit.SetGridSize(8, 6);
    SetText(edit, "aaaa bbbb cccc");
    Press(edit, vk::End);
    EXPECT_EQ(edit.GetCaret(), 5); // the soft break
    // Offset 5 is both the end of row 0 and the start of row 1. This flag decides where the caret
    // is drawn: End gives row 0, column 5, and Down gives row 1, column 0.
    EXPECT_TRUE(edit.CaretAtRowEnd());
    EXPECT_EQ(edit.Grid().CursorY(), 0);
    EXPECT_EQ(edit.Grid().CursorX(), 5);
    Press(edit, vk::Home);
    EXPECT_EQ(edit.GetCaret(), 0);
    Press(edit, vk::Down);
    EXPECT_EQ(edit.GetCaret(), 5);
    EXPECT_EQ(edit.Grid().CursorY(), 1);
    EXPECT_EQ(edit.Grid().CursorX(), 0);
}

TEST(EditorViewTest, VerticalMovesKeepTheColumn) {
    HeadlessEditor edit(40, 10);
    SetText(edit, "abcdefgh\nab\nabcdefgh");
    // Column 6 is remembered while the caret passes the two-character line. That line starts at 9
    // and ends at 11; the third starts at 12, so column 6 there is 18.
    edit.SetSelStart(6);
    Press(edit, vk::Down);
    EXPECT_EQ(edit.GetCaret(), 11); // the short line's end
    Press(edit, vk::Down);
    EXPECT_EQ(edit.GetCaret(), 18); // back in column 6
    Press(edit, vk::Up, editor::ssShift);
    EXPECT_EQ(edit.GetSelStart(), 18);
    // The selection runs backwards from its start at 18 to the caret at 11.
    EXPECT_EQ(edit.GetSelLength(), -7);
}

TEST(EditorViewTest, PageDownMovesCaretAndViewByAllButTwoRows) {
    HeadlessEditor edit(40, 30);
    SetText(edit, Lines(200));
    edit.SetSelStart(edit.Position(3, 2));
    Press(edit, vk::Next);
    EXPECT_EQ(edit.GetCaretPos().y, 31);
    EXPECT_EQ(edit.GetCaretPos().x, 2);
    EXPECT_EQ(edit.TopLine(), 28);
    Press(edit, vk::Prior);
    EXPECT_EQ(edit.GetCaretPos().y, 3);
    EXPECT_EQ(edit.TopLine(), 0);
}

TEST(EditorViewTest, TheCaretIsKeptVisibleWhileMovingDown) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(100));
    for (int i = 0; i < 20; ++i)
        Press(edit, vk::Down);
    EXPECT_EQ(edit.GetCaretPos().y, 20);
    // The caret's row is the last fully visible one (rows 0..8 of 10).
    EXPECT_EQ(edit.TopLine(), 12);
    EXPECT_TRUE(edit.CursorEnabled());
    EXPECT_EQ(edit.Grid().CursorY(), 8);
    edit.Scroll(-10);
    EXPECT_FALSE(edit.CursorEnabled()); // the caret is off the screen
    EXPECT_EQ(edit.GetCaretPos().y, 20);
}

TEST(EditorViewTest, ClickRightOfAShortLineEndPlacesTheCaretAtItsEnd) {
    HeadlessEditor edit(20, 6);
    edit.SetWordWrap(false);
    edit.SetLineNum(false);
    edit.SetGridSize(20, 6);
    SetText(edit, "short\n" + std::string(60, 'x'));
    edit.LButtonDown(CellX(edit, 15), CellY(edit, 0));
    edit.LButtonUp(CellX(edit, 15), CellY(edit, 0));
    EXPECT_EQ(edit.GetCaret(), 5);
    edit.HScroll(editor::ScrollCode::Track, 30);
    EXPECT_EQ(edit.LeftCol(), 30);
    edit.LButtonDown(CellX(edit, 2), CellY(edit, 0));
    EXPECT_EQ(edit.GetCaret(), 5);
}

TEST(EditorViewTest, AClickInTheRightHalfOfACellPlacesTheCaretBeforeTheNext) {
    HeadlessEditor edit(20, 6);
    edit.SetLineNum(false);
    edit.SetGridSize(20, 6);
    SetText(edit, "abcdef");
    const int width = edit.Grid().CharWidth();
    // Without a left field the text starts at pixel 0. One pixel before the middle of cell 2 still
    // belongs to column 2; the middle itself counts for column 3.
    edit.LButtonDown(2 * width + width / 2 - 1, CellY(edit, 0));
    EXPECT_EQ(edit.GetCaret(), 2);
    edit.LButtonDown(2 * width + width / 2, CellY(edit, 0));
    EXPECT_EQ(edit.GetCaret(), 3);
}

TEST(EditorViewTest, MouseSelectionAndShiftClick) {
    HeadlessEditor edit(20, 6);
    SetText(edit, "abcdef\nghijkl");
    edit.LButtonDown(CellX(edit, 1), CellY(edit, 0));
    // The press fixed the start at offset 1. Row 1 begins at offset 7, so column 3 ends the
    // selection at 10.
    edit.WMMouseMove(CellX(edit, 3), CellY(edit, 1), true);
    edit.LButtonUp(CellX(edit, 3), CellY(edit, 1));
    EXPECT_EQ(edit.GetSelText(), "bcdef\nghi");
    edit.SetShiftState(editor::ssShift);
    // A click with Shift keeps the start at 1 and moves only the other end, here to 0, so the
    // selection runs backwards.
    edit.LButtonDown(CellX(edit, 0), CellY(edit, 0));
    edit.SetShiftState(0);
    EXPECT_EQ(edit.GetSelText(), "a");
    EXPECT_EQ(edit.GetSelStart(), 1);
}

TEST(EditorViewTest, DoubleClickSelectsTheWord) {
    HeadlessEditor edit(40, 6);
    SetText(edit, "  one $two.three");
    // Column 8 is the w. The dollar sign counts as part of the word, while the blank and the full
    // stop end it.
    edit.LButtonDblClk(CellX(edit, 8), CellY(edit, 0));
    EXPECT_EQ(edit.GetSelText(), "$two");
    // After the last character: the last word.
    edit.LButtonDblClk(CellX(edit, 30), CellY(edit, 0));
    EXPECT_EQ(edit.GetSelText(), "three");
    // On the blanks at the start of the text: nothing.
    edit.LButtonDblClk(CellX(edit, 0), CellY(edit, 0));
    EXPECT_EQ(edit.GetSelLength(), 0);
    EXPECT_EQ(edit.GetSelStart(), 0);

    HeadlessEditor empty(40, 6);
    empty.LButtonDblClk(CellX(empty, 3), CellY(empty, 2));
    EXPECT_EQ(empty.GetSelLength(), 0);
}

TEST(EditorViewTest, LineNumbersAppearOncePerLine) {
    HeadlessEditor edit(8, 6);
    SetText(edit, "aaaa bbbb cccc\nx");
    std::vector<editor::LeftFieldRow> rows;
    // False asks for the whole field and true only for rows that differ from the previous call. A
    // -1 marks a row without a number: a wrapped continuation or one below the text.
    edit.LeftFieldChanges(false, rows);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0].line, 0);
    EXPECT_EQ(rows[1].line, -1);
    EXPECT_EQ(rows[2].line, -1);
    EXPECT_EQ(rows[3].line, 1);
    EXPECT_EQ(rows[4].line, -1); // below the text
    // Incremental: nothing changed, nothing to paint.
    rows.clear();
    edit.LeftFieldChanges(true, rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_GT(edit.Grid().LeftField(), 0);
}

TEST(EditorViewTest, WithoutLineNumbersTheTextStartsAtTheLeftEdge) {
    HeadlessEditor edit(20, 5);
    SetText(edit, "abc");
    edit.SetLineNum(false);
    EXPECT_EQ(edit.Grid().LeftField(), 0);
    EXPECT_EQ(edit.Grid().ScreenBegin(), 0);
}

TEST(EditorViewTest, TheLeftFieldWidensWithTheLineNumbers) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(2000));
    const int narrow = edit.Grid().LeftField();
    edit.SetTopPos(edit.Position(1500, 0));
    EXPECT_EQ(edit.TopLine(), 1500);
    EXPECT_EQ(edit.Grid().LeftField(), narrow * 2);
}

TEST(EditorViewTest, ConsoleModeIgnoresNavigationAndTheMouse) {
    HeadlessEditor edit(40, 6);
    SetText(edit, "abc");
    edit.SetSelStart(3);
    edit.SetConsole(true);
    edit.SetClipboardText("zzz");
    Press(edit, vk::Left);
    Press(edit, vk::Delete);
    Press(edit, 'V', editor::ssCtrl);
    edit.LButtonDown(CellX(edit, 0), CellY(edit, 0));
    EXPECT_EQ(TextOf(edit), "abc");
    EXPECT_EQ(edit.GetCaret(), 3);
    // Typing and Backspace still work in this mode, and Backspace may go past the newly typed
    // text: abcd, abc, ab, then abX.
    Type(edit, "d\b\bX");
    EXPECT_EQ(TextOf(edit), "abX");
}

TEST(EditorViewTest, AutoScrollWhileSelectingBelowTheWindow) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(100));
    edit.LButtonDown(CellX(edit, 1), CellY(edit, 1));
    edit.WMMouseMove(CellX(edit, 1), edit.ClientHeight() + 30, true);
    EXPECT_TRUE(edit.TimerRunning(editor::AutoScrollTimer));
    // The timer is fired by hand, so the test needs no waiting. Each tick scrolls and extends the
    // selection, whose start stays at the pressed cell.
    for (int tick = 0; tick < 50; ++tick)
        EXPECT_TRUE(edit.WMTimer(editor::AutoScrollTimer));
    EXPECT_GT(edit.TopLine(), 5);
    EXPECT_GT(edit.GetSelLength(), 0);
    EXPECT_EQ(edit.GetSelStart(), edit.Position(1, 1));
    // Back inside the window the timer stops; so does a release.
    edit.WMMouseMove(CellX(edit, 1), CellY(edit, 2), true);
    EXPECT_FALSE(edit.TimerRunning(editor::AutoScrollTimer));
    edit.WMMouseMove(CellX(edit, 1), -40, true);
    EXPECT_TRUE(edit.TimerRunning(editor::AutoScrollTimer));
    edit.LButtonUp(CellX(edit, 1), -40);
    EXPECT_FALSE(edit.TimerRunning(editor::AutoScrollTimer));
    // A timer number the editor does not know is reported as not handled.
    EXPECT_FALSE(edit.WMTimer(4711));
}

TEST(EditorViewTest, HorizontalScrollFollowsTheCaretWithoutWrap) {
    HeadlessEditor edit(20, 5);
    edit.SetWordWrap(false);
    edit.SetLineNum(false);
    edit.SetGridSize(20, 5);
    SetText(edit, std::string(100, 'x') + "\nshort");
    Press(edit, vk::End);
    EXPECT_EQ(edit.GetCaret(), 100);
    // The left column moves in steps of 8, so a value above 80 is at least 88; column 100 would
    // not fit in 20 columns otherwise.
    EXPECT_GT(edit.LeftCol(), 80);
    EXPECT_EQ(edit.LeftCol() % 8, 0);
    EXPECT_EQ(edit.MaxLineLength(), 100);
    EXPECT_TRUE(edit.HorizontalBar().enabled);
    Press(edit, vk::Home);
    EXPECT_EQ(edit.LeftCol(), 0);
}

TEST(EditorViewTest, RowTablesFollowATallGrid) {
    // More rows than the 500 a fixed table would hold.
    HeadlessEditor edit(20, 700);
    SetText(edit, Lines(1000));
    EXPECT_EQ(edit.Grid().Rows(), 700);
    // The table has one entry more than the grid has rows, for the start of the row just below the
    // screen.
    EXPECT_EQ(edit.RowTableSize(), 701);
    EXPECT_EQ(edit.RowLine(699), 699);
    EXPECT_EQ(edit.RowStart(700), edit.Position(700, 0)); // the row below the screen
    Press(edit, vk::Next);
    EXPECT_EQ(edit.TopLine(), 698);
}

TEST(EditorViewTest, ScrollBarPositionsWorkBeyond65535Lines) {
    HeadlessEditor edit(40, 20);
    // 70000 does not fit in 16 bits, so a position cut to that size would end up at a wrong line.
    SetText(edit, Lines(70000));
    EXPECT_EQ(edit.VerticalBar().maxPosition, 70000);
    edit.VScroll(editor::ScrollCode::Track, 69000);
    EXPECT_EQ(edit.TopLine(), 69000);
    EXPECT_EQ(edit.TopRowPos(), edit.Position(69000, 0));
    EXPECT_EQ(edit.VerticalBar().position, 69000);
    edit.VScroll(editor::ScrollCode::PageForward, 0);
    // A page in a window of 20 rows is 18 lines, the same two-row overlap as with the page keys.
    EXPECT_EQ(edit.TopLine(), 69018);
    edit.VScroll(editor::ScrollCode::LineBack, 0);
    EXPECT_EQ(edit.TopLine(), 69017);
}

TEST(EditorViewTest, TopPositionRoundTrips) {
    HeadlessEditor edit(20, 5);
    SetText(edit, Lines(50));
    const int pos = edit.Position(30, 0);
    edit.SetTopPos(pos);
    EXPECT_EQ(edit.GetTopPos(), pos);
    EXPECT_EQ(edit.TopLine(), 30);
}

TEST(EditorViewTest, WordWrapSwitchResetsTheViewToTheTop) {
    HeadlessEditor edit(20, 5);
    SetText(edit, Lines(50));
    edit.SetTopPos(edit.Position(30, 0));
    edit.SetWordWrap(false);
    EXPECT_EQ(edit.TopRowPos(), 0);
    // Unwrapped lines can be wider than the window, so a horizontal bar joins the vertical one and
    // the grid reserves a partly visible column.
    EXPECT_EQ(edit.ScrollStyle(), editor::ssBoth);
    EXPECT_TRUE(edit.Grid().RightReserv());
}

TEST(EditorViewTest, CtrlArrowsMoveByWords) {
    HeadlessEditor edit(40, 5);
    SetText(edit, "alpha, beta(gamma)");
    Press(edit, vk::Right, editor::ssCtrl);
    // The first jump skips the comma and the blank to reach beta at 7; the second skips the
    // bracket to reach gamma at 12. Going back with Shift therefore selects the bracket as well.
    EXPECT_EQ(edit.GetCaret(), 7);
    Press(edit, vk::Right, editor::ssCtrl);
    EXPECT_EQ(edit.GetCaret(), 12);
    Press(edit, vk::Left, editor::ssCtrl | editor::ssShift);
    EXPECT_EQ(edit.GetSelText(), "beta(");
}

TEST(EditorViewTest, CaretLineAndColumnComeFromTheIndex) {
    HeadlessEditor edit(40, 5);
    SetText(edit, Lines(5000));
    edit.SetSelStart(edit.Position(4321, 3));
    // Position takes the line first and then the column, whereas TextPoint holds the column first.
    EXPECT_EQ(edit.GetCaretPos(), (editor::TextPoint{3, 4321}));
    EXPECT_EQ(edit.PosToLP(edit.Position(10, 0), edit.Position(12, 1)), (editor::TextPoint{1, 2}));
    EXPECT_EQ(edit.Position(5000, 0), edit.GetTextSize());
    // Positions outside the text give -1 and are not clamped, both for a line past the last and
    // for a column past the line's end.
    EXPECT_EQ(edit.Position(5001, 0), -1);
    EXPECT_EQ(edit.Position(4999, 100), -1);
}

TEST(EditorViewTest, TypingChangesOnlyItsRowsCells) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(20));
    edit.SetSelStart(edit.Position(4, 2));
    Type(edit, "x");
    // Without this check the loop would pass on an empty list and prove nothing.
    ASSERT_FALSE(edit.LastRuns().empty());
    for (const editor::CellRun& run : edit.LastRuns())
        EXPECT_EQ(run.row, 4);
}

TEST(EditorViewTest, DeletingBelowTheScreenKeepsTheView) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(100));
    edit.SetSelStart(edit.Position(50, 0));
    edit.SetTopPos(0);
    const int refreshes = edit.Refreshes();
    edit.Delete(3, true);
    EXPECT_EQ(edit.TopRowPos(), 0);
    EXPECT_EQ(edit.Refreshes(), refreshes);
    // The three deleted characters contain no line break, so the scroll range stays the same.
    EXPECT_EQ(edit.VerticalBar().maxPosition, 100);
}

TEST(EditorViewTest, EditsAboveTheTopKeepTheTopOnTheSameText) {
    HeadlessEditor edit(40, 10);
    SetText(edit, Lines(100));
    edit.SetSelStart(edit.Position(2, 0));
    // Three whole lines above the top disappear, so both the top offset and its line number have
    // to be adjusted.
    edit.SetSelLength(edit.Position(5, 0) - edit.Position(2, 0));
    edit.SetTopPos(edit.Position(40, 0));
    edit.SetSelTextBuf("", false);
    // The caret was made visible again; the top line is right for its text.
    EXPECT_EQ(edit.TopLine(), edit.PosToLP(edit.TopRowPos()).y);
}

} // namespace

namespace {

TEST(EditorUpdateTest, BeginUpdateHoldsTheRefreshUntilEndUpdate) {
    editor_test::HeadlessEditor edit(40, 10);
    editor_test::Type(edit, "x");
    const int refreshes = edit.Refreshes();
    edit.BeginUpdate();
    // Update blocks nest: the first EndUpdate paints nothing, and the second paints once for the
    // three typed characters.
    edit.BeginUpdate();
    EXPECT_FALSE(edit.CursorEnabled());
    editor_test::Type(edit, "abc");
    edit.EndUpdate();
    EXPECT_EQ(edit.Refreshes(), refreshes);
    edit.EndUpdate();
    EXPECT_EQ(edit.Refreshes(), refreshes + 1);
    EXPECT_TRUE(edit.CursorEnabled());
    EXPECT_EQ(edit.RowText(0).substr(edit.RowText(0).size() - 4), "xabc");
    edit.EndUpdate(); // at zero: nothing
    EXPECT_EQ(edit.Refreshes(), refreshes + 1);
}

} // namespace
