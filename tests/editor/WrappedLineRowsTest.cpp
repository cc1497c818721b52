/*
 * Checks remembered wrapped-row starts against a plain recomputation while a random text is
 * edited. The loop changes one character at a time, tells the cache the position through Edited,
 * and in other rounds asks it for the row that holds a random place. The expected answer comes
 * from NaiveRowStart, which keeps nothing between calls.
 */
#include "editor/WrappedLineRows.h"
#include "editor/RowLayout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using namespace editor;

// Walks from the start of q's line, row by row. A q equal to a row's end belongs to the next row,
// unless the line ends there: with a first row of 5 characters, q = 5 gives 5, but gives 0 if the
// text stops at 5.
int NaiveRowStart(const std::string& text, int q, int cols, int tabSize) {
    int row = q;
    while (row > 0 && text[static_cast<size_t>(row) - 1] != '\n')
        --row;
    const int length = static_cast<int>(text.size());
    for (;;) {
        const int end = row + WrappedRowLength(text.data(), length, row, cols, tabSize);
        if (q < end || end >= length || text[static_cast<size_t>(end)] == '\n')
            return row;
        if (q == end)
            return end;
        row = end;
    }
}

int LineStart(const std::string& text, int q) {
    // At q = 0 the subtraction would wrap round and search the whole text.
    const size_t lf = q == 0 ? std::string::npos : text.rfind('\n', static_cast<size_t>(q) - 1);
    return lf == std::string::npos ? 0 : static_cast<int>(lf) + 1;
}

// The remembered rows answer as walking the line afresh does, also after
// edits anywhere and changes of the width.
TEST(WrappedLineRowsTest, AnswersAsAFreshWalkDoesAcrossEdits) {
    std::mt19937 rng(9);
    const char alphabet[] = "aaaaab c-d.e\t<=>";
    auto randomChar = [&] {
        return rng() % 300 == 0 ? '\n' : alphabet[rng() % (sizeof alphabet - 1)];
    };
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += randomChar();
    int last = 0;
    WrappedLineRows rows;
    int cols = 12;
    for (int round = 0; round < 4000; ++round) {
        const int length = static_cast<int>(text.size());
        // Often near the last place, as editing is.
        const int pos = rng() % 2 ? std::clamp(last + static_cast<int>(rng() % 41) - 20, 0, length)
                                  : static_cast<int>(rng() % static_cast<unsigned>(length + 1));
        last = pos;
        switch (rng() % 6) {
        case 0:
            text.insert(static_cast<size_t>(pos), 1, randomChar());
            rows.Edited(pos);
            break;
        case 1:
            if (pos < length) {
                text.erase(static_cast<size_t>(pos), 1);
                rows.Edited(pos);
            }
            break;
        case 2:
            if (round % 500 == 0)
                cols = 3 + static_cast<int>(rng() % 20);
            break;
        // Queries fall in about half of the rounds, so several edits can pile up between two of
        // them.
        default: {
            const int q = std::min(pos, length);
            ASSERT_EQ(rows.RowStartContaining(text.data(), length, LineStart(text, q), q, cols, 4),
                      NaiveRowStart(text, q, cols, 4))
                << "round " << round;
        }
        }
    }
}

} // namespace
