/*
 * Drives a headless editor by keys, selection calls and the clipboard, and checks the text, the
 * caret and the undo history. Neighbouring small edits grow one history record until something
 * closes it, such as a sideways caret move or the replacement of a selection. Undo takes back a
 * whole record, but when the caret is away from the change it first only moves there, so some
 * tests call it twice for one step. The last test mixes random operations and compares the
 * incrementally kept state with the text after each one.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/TextBuffer.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace editor_test;
namespace vk = editor::vk;

TEST(EditorEditingTest, TypedCharactersMergeIntoOneRecord) {
    HeadlessEditor edit;
    Type(edit, "hello");
    EXPECT_EQ(TextOf(edit), "hello");
    EXPECT_EQ(edit.GetCaret(), 5);
    EXPECT_EQ(edit.History().Count(), 1u);
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "");
    EXPECT_FALSE(edit.GetCanUndo());
    edit.Redo();
    EXPECT_EQ(TextOf(edit), "hello");
    EXPECT_EQ(edit.GetCaret(), 5);
}

TEST(EditorEditingTest, BackspacesMergeAndUndoFirstShowsWhereTheyHappened) {
    HeadlessEditor edit;
    Type(edit, "abc\b\b");
    EXPECT_EQ(TextOf(edit), "a");
    edit.Undo(); // the caret is at the record's end: performed at once
    EXPECT_EQ(TextOf(edit), "abc");
    EXPECT_EQ(edit.GetCaret(), 3);
    // The backspaces formed a second record, so the typing of abc is still there to be undone.
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "");

    HeadlessEditor moved;
    Type(moved, "abc\b\b");
    moved.SetSelStart(0);
    moved.Undo(); // away from the change: only moves the caret there
    EXPECT_EQ(TextOf(moved), "a");
    EXPECT_EQ(moved.GetCaret(), 1);
    moved.Undo();
    EXPECT_EQ(TextOf(moved), "abc");
}

TEST(EditorEditingTest, PlacingTheCaretClosesTheRecord) {
    HeadlessEditor edit;
    Type(edit, "ab");
    // Left and Right bring the caret back to offset 2, so it is the moving itself that separates
    // the c, not a gap between the positions.
    Press(edit, vk::Left);
    Press(edit, vk::Right);
    Type(edit, "c");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "ab"); // the c alone
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "");
}

TEST(EditorEditingTest, VerticalMovesDoNotCloseTheRecord) {
    HeadlessEditor edit;
    Type(edit, "ab");
    Press(edit, vk::Up); // one line: stays at the caret
    Type(edit, "c");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "");
}

TEST(EditorEditingTest, OverwriteReplacesWithinTheLineAndInsertsAtItsEnd) {
    HeadlessEditor edit;
    SetText(edit, "xyz\nq");
    Press(edit, vk::Insert);
    ASSERT_TRUE(edit.GetReplaceMode());
    Type(edit, "AB");
    EXPECT_EQ(TextOf(edit), "ABz\nq");
    EXPECT_EQ(edit.History().Count(), 1u);
    // Overwriting the line feed would join the two lines, so typing at the line's end inserts. The
    // record simply grows, from xyz -> AB with z kept to xyz -> ABCD.
    Type(edit, "CD"); // C over z, then D at the line's end is inserted
    EXPECT_EQ(TextOf(edit), "ABCD\nq");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "xyz\nq");
}

TEST(EditorEditingTest, ReplacingASelectionIsARecordOfItsOwn) {
    HeadlessEditor edit;
    SetText(edit, "one two");
    edit.SetSelStart(4);
    edit.SetSelLength(3);
    // The 2 replaces the selected word in one record and the x begins the next. Undoing the first
    // also restores the selection, start 4 and length 3.
    Type(edit, "2x");
    EXPECT_EQ(TextOf(edit), "one 2x");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "one 2");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "one two");
    EXPECT_EQ(edit.GetSelStart(), 4);
    EXPECT_EQ(edit.GetSelLength(), 3);
    edit.Redo();
    EXPECT_EQ(TextOf(edit), "one 2");
}

TEST(EditorEditingTest, DeleteKeyMergesForwardDeletions) {
    HeadlessEditor edit;
    SetText(edit, "abcdef");
    edit.SetSelStart(1);
    // The caret stays at 1 while b, c and d are removed in turn, which lets the three deletions
    // share a record.
    Press(edit, vk::Delete);
    Press(edit, vk::Delete);
    Press(edit, vk::Delete);
    EXPECT_EQ(TextOf(edit), "aef");
    EXPECT_EQ(edit.History().Count(), 1u);
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "abcdef");
}

// A deletion of several characters just before a typing record must not be
// merged into it: the merged record would undo into a wrong text.
TEST(EditorEditingTest, LongDeletionBeforeARecordStaysSeparate) {
    HeadlessEditor edit;
    SetText(edit, "0123456789");
    edit.SetSelStart(5);
    Type(edit, "X");        // record: at 5, "" -> "X"
    edit.SetSelStartNSU(4); // keeps the record open
    edit.Delete(3, true);   // removes "4X5"
    EXPECT_EQ(TextOf(edit), "01236789");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "01234X56789");
    // The X record ends at offset 6. The caret is elsewhere after the restored deletion, so this
    // call changes no text and the next one removes the X.
    edit.Undo(); // shows where the typing was
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "0123456789");
}

// Pasting differs from loading a file here: a lone CR is dropped, whereas LoadFromFile turns it
// into a line break.
TEST(EditorEditingTest, PasteTurnsCrLfIntoLfAndDropsLoneCr) {
    HeadlessEditor edit;
    edit.SetClipboardText("x\r\ny\rz");
    edit.PasteFromClipboard();
    EXPECT_EQ(TextOf(edit), "x\nyz");
    EXPECT_EQ(edit.LineBreaks(), 1);
}

TEST(EditorEditingTest, PasteWithoutClipboardTextDoesNothing) {
    HeadlessEditor edit;
    edit.ClearClipboard();
    edit.PasteFromClipboard();
    EXPECT_EQ(TextOf(edit), "");
    EXPECT_FALSE(edit.GetCanUndo());
}

TEST(EditorEditingTest, CutAndCopy) {
    HeadlessEditor edit;
    SetText(edit, "alpha\nbeta");
    edit.SetSelStart(3);
    // Offsets 3 to 6 are h, a, the line feed and b, so the cut also joins the two lines.
    edit.SetSelLength(4);
    Press(edit, 'C', editor::ssCtrl);
    LString clip;
    ASSERT_TRUE(edit.GetClipboardText(clip));
    EXPECT_EQ(clip, "ha\nb");
    Press(edit, 'X', editor::ssCtrl);
    EXPECT_EQ(TextOf(edit), "alpeta");
    Press(edit, vk::End);
    Press(edit, vk::Insert, editor::ssShift);
    EXPECT_EQ(TextOf(edit), "alpetaha\nb");
}

TEST(EditorEditingTest, SetSelLengthIsClamped) {
    HeadlessEditor edit;
    SetText(edit, "abcd");
    edit.SetSelStart(2);
    // A negative length selects backwards from the start. From offset 2 of 4 characters there are
    // two in either direction, so -10 becomes -2 and 10 becomes 2.
    edit.SetSelLength(-10);
    EXPECT_EQ(edit.GetSelLength(), -2);
    edit.SetSelLength(10);
    EXPECT_EQ(edit.GetSelLength(), 2);
    EXPECT_EQ(edit.GetSelText(), "cd");
}

TEST(EditorEditingTest, BackspaceAndTypingWithASelection) {
    HeadlessEditor edit;
    SetText(edit, "abcdef");
    edit.SetSelStart(4);
    // The selection covers offsets 1 to 3. Backspace removes just that and not the a before it.
    edit.SetSelLength(-3);
    Type(edit, "\b");
    EXPECT_EQ(TextOf(edit), "aef");
    Press(edit, vk::Home, editor::ssCtrl);
    Press(edit, vk::End, editor::ssShift | editor::ssCtrl);
    Type(edit, "Z");
    EXPECT_EQ(TextOf(edit), "Z");
}

TEST(EditorEditingTest, EnterInsertsALineBreakAndTabATab) {
    HeadlessEditor edit;
    Type(edit, "a\rb\tc");
    EXPECT_EQ(TextOf(edit), "a\nb\tc");
    Type(edit, "\x01\x1b"); // other control characters are ignored
    EXPECT_EQ(TextOf(edit), "a\nb\tc");
}

TEST(EditorEditingTest, KeyPressHandlerMayChangeOrCancelTheCharacter) {
    HeadlessEditor edit;
    // The handler gets the character by reference; setting it to zero suppresses the input.
    edit.OnKeyPress = [](char& ch) {
        if (ch == 'x')
            ch = 0;
        else if (ch == 'a')
            ch = 'A';
    };
    Type(edit, "axa");
    EXPECT_EQ(TextOf(edit), "AA");
}

TEST(EditorEditingTest, ChangeEventsFire) {
    HeadlessEditor edit;
    int changes = 0;
    int carets = 0;
    edit.OnChange = [&] { ++changes; };
    edit.OnCaretPosChange = [&] { ++carets; };
    Type(edit, "ab");
    // These are lower bounds, because one key press may raise an event more than once.
    EXPECT_GE(changes, 2);
    EXPECT_GE(carets, 2);
}

TEST(EditorEditingTest, LineBreakCountMatchesTheTextAfterAnyMix) {
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    HeadlessEditor edit(30, 10);
    const char pieces[] = "ab\r\n\t x";
    for (int step = 0; step < 3000; ++step) {
        const int length = edit.GetTextSize();
        switch (rng() % 9) {
        case 0:
            // The + 1 makes the position after the last character reachable and avoids a remainder
            // by zero on an empty text.
            edit.SetSelStart(static_cast<int>(rng() % static_cast<unsigned>(length + 1)));
            break;
        case 1:
            edit.SetSelLength(static_cast<int>(rng() % 7) - 3);
            break;
        case 2:
            edit.Undo();
            break;
        case 3:
            edit.Redo();
            break;
        case 4:
            Press(edit, rng() % 2 ? vk::Delete : vk::Up,
                  rng() % 2 ? unsigned(editor::ssShift) : 0u);
            break;
        case 5:
            Press(edit, vk::Insert);
            break;
        default: {
            // The array holds seven characters before its terminator, so the remainder by 7 never
            // picks the NUL.
            char ch = pieces[rng() % 7];
            edit.SKeyPress(ch);
        }
        }
        // The editor's own count is compared with a fresh count over the text, which exposes an
        // edit that adjusted it wrongly.
        ASSERT_EQ(edit.LineBreaks(), editor::CountLineBreaks(edit.GetText(), edit.GetTextSize()));
        ASSERT_EQ(edit.Attributes().Length(), edit.GetTextSize());
        ASSERT_GE(edit.GetCaret(), 0);
        ASSERT_LE(edit.GetCaret(), edit.GetTextSize());
        ASSERT_EQ(edit.Text().View().find('\r'), std::string_view::npos);
    }
    // Undoing everything gives the empty text back.
    while (edit.GetCanUndo()) {
        // Undo acts at once only with the caret at the end of the changed text, so the caret is
        // put there first: Pos plus the length of NewText.
        edit.SetSelStart(edit.History().Current()->Pos +
                         edit.History().Current()->NewText.Length());
        edit.Undo();
    }
    EXPECT_EQ(TextOf(edit), "");
}

} // namespace
