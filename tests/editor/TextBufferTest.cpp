/*
 * Checks the text buffer's edits and line lookups against answers that are easy to verify by eye
 * or by a slow count. Small literals pin down the edge cases of inserting, erasing and finding
 * lines. A long random run then applies the same edits to the buffer and to a std::string shadow,
 * and compares line numbers and line starts as it goes. The generators have fixed seeds, so a
 * failing round can be repeated.
 */
#include "editor/TextBuffer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using editor::CountLineBreaks;
using editor::LineIndex;
using editor::TextBuffer;

// Counts the LFs strictly before pos, so an LF standing at pos still belongs to the line it ends.
// pos must not exceed the text's size.
int NaiveLine(const std::string& text, int pos) {
    return static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
}

TEST(TextBufferTest, LineBreaksAreCountedAtEveryAlignment) {
    std::mt19937 rng(7);
    std::string text;
    // 0x8A is an LF with the top bit set, so a counter that mishandles high bits while testing
    // several bytes at once would give a wrong total here.
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(rng() % 4 == 0 ? '\n' : (rng() % 2 ? '\x8A' : 'x'));
    for (int start = 0; start < 9; ++start)
        for (int count : {0, 1, 7, 8, 9, 63, 500})
            EXPECT_EQ(CountLineBreaks(text.data() + start, count),
                      NaiveLine(text.substr(static_cast<size_t>(start)), count));
}

TEST(TextBufferTest, InsertLeavesOutCarriageReturnsAndStopsAtNul) {
    TextBuffer buffer;
    buffer.Assign("ab", 0, 0);
    // The length 11 is explicit because a view built from the bare literal would end at the NUL.
    // Of those bytes x, LF, y and z go in, hence 4.
    EXPECT_EQ(buffer.Insert(1, std::string_view("x\r\ny\rz\0tail", 11), 7), 4);
    EXPECT_EQ(buffer.Text(), "ax\nyzb");
    EXPECT_EQ(buffer.LineBreaks(), 1);
    EXPECT_EQ(buffer.Attr(), LString("\0\7\7\7\7\0", 6));
}

TEST(TextBufferTest, EraseReturnsTheRemovedCharactersAndKeepsTheCount) {
    TextBuffer buffer;
    buffer.Assign("a\nb\nc", 2, 0);
    EXPECT_EQ(buffer.Erase(1, 2), "\nb");
    EXPECT_EQ(buffer.Text(), "a\nc");
    EXPECT_EQ(buffer.LineBreaks(), 1);
    EXPECT_EQ(buffer.Attr().Length(), 3);
}

TEST(TextBufferTest, LineQueries) {
    TextBuffer buffer;
    buffer.Assign("ab\n\ncd", 2, 0);
    EXPECT_EQ(buffer.LineStart(5), 4);
    EXPECT_EQ(buffer.LineStart(2), 0); // the LF belongs to its line
    EXPECT_EQ(buffer.NextLineStart(0), 3);
    EXPECT_EQ(buffer.NextLineStart(4), -1);
    EXPECT_EQ(buffer.PrevLineStart(4), 3);
    EXPECT_EQ(buffer.PrevLineStart(1), -1);
    EXPECT_EQ(buffer.LengthToBreak(0), 2);
    EXPECT_EQ(buffer.LengthToBreak(4), 2);
    EXPECT_EQ(buffer.StartOfLine(2), 4);
    EXPECT_EQ(buffer.StartOfLine(3), -1);
}

// Line numbers stay right while marks are added far apart and edits move
// and remove them.
TEST(TextBufferTest, LineIndexFollowsEditsOverALargeText) {
    std::mt19937 rng(11);
    std::string shadow;
    for (int i = 0; i < 6 * LineIndex::Spacing; ++i)
        shadow += rng() % 30 == 0 ? '\n' : 'a';
    TextBuffer buffer;
    buffer.Assign(LString(shadow), CountLineBreaks(shadow.data(), static_cast<int>(shadow.size())),
                  0);
    for (int round = 0; round < 300; ++round) {
        const int length = static_cast<int>(shadow.size());
        const int pos = static_cast<int>(rng() % static_cast<unsigned>(length + 1));
        switch (rng() % 3) {
        case 0: {
            const std::string piece = rng() % 2 ? "x\ny" : "\n\n\n";
            buffer.Insert(pos, piece, 0);
            shadow.insert(static_cast<size_t>(pos), piece);
            break;
        }
        case 1: {
            // Capping at length - pos keeps the erase inside the text; at the very end it becomes
            // an erase of nothing.
            const int count = std::min(length - pos, static_cast<int>(rng() % 100000));
            buffer.Erase(pos, count);
            shadow.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
            break;
        }
        default: {
            EXPECT_EQ(buffer.LineOf(pos), NaiveLine(shadow, pos)) << "round " << round;
            const int line = NaiveLine(shadow, pos);
            // The search starts at pos - 1 so that an LF at pos is not taken for the start of its
            // own line. Position 0 is handled apart, since -1 would turn into npos and search the
            // whole text.
            const size_t lf = pos == 0 ? std::string::npos : shadow.rfind('\n', pos - 1);
            EXPECT_EQ(buffer.StartOfLine(line), lf == std::string::npos ? 0 : int(lf) + 1);
        }
        }
    }
    EXPECT_EQ(buffer.Text().ToStdString(), shadow);
    EXPECT_EQ(buffer.LineBreaks(), NaiveLine(shadow, static_cast<int>(shadow.size())));
}

} // namespace
