#include "editor/SpellMarks.h"
#include "editor/HtmlHighlighter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace editor;

class AsciiLetters : public SpellingDictionary {
public:
    explicit AsciiLetters(bool knowsLetters) : FKnowsLetters(knowsLetters) {}
    bool Ready() override { return FKnowsLetters; }
    bool IsLetter(unsigned char c) const override {
        return FKnowsLetters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    }
    bool Contains(std::string_view) const override { return true; }

private:
    bool FKnowsLetters;
};

struct EditCase {
    const char* text;
    int pos;
    int count;
    bool knowsLetters;
    // "v" verified, "." made unverified
    const char* after;
};

class MarkWordsUnverifiedTest : public testing::TestWithParam<EditCase> {};

TEST_P(MarkWordsUnverifiedTest, ClearsTheEditAndTheWordsTouchingItOnly) {
    const EditCase& c = GetParam();
    const std::string text = c.text;
    std::string attr(text.size(), static_cast<char>(html::Verified));
    MarkWordsUnverified(text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<unsigned char*>(attr.data()), c.pos, c.count,
                        AsciiLetters(c.knowsLetters));
    std::string marks;
    for (char a : attr)
        marks += (a & html::Verified) ? 'v' : '.';
    EXPECT_EQ(marks, c.after) << "edit of " << c.count << " at " << c.pos << " in \"" << c.text
                              << "\"";
}

INSTANTIATE_TEST_SUITE_P(, MarkWordsUnverifiedTest,
                         testing::Values(
                             // typed inside a word: the whole word
                             EditCase{"one two  three", 5, 1, true, "vvvv...vvvvvvv"},
                             // typed after a word: that word and the new character
                             EditCase{"one two  three", 7, 1, true, "vvvv....vvvvvv"},
                             // a deletion joining two words leaves the caret on the second
                             EditCase{"onetwo", 3, 0, true, "......"},
                             // a deletion at the end of the text: the last word
                             EditCase{"one two", 7, 0, true, "vvvv..."},
                             // a space typed between spaces touches no word
                             EditCase{"one   two", 4, 1, true, "vvvv.vvvv"},
                             // without letters (the vocabulary is still loading) there are no
                             // words: only the edited characters, never the rest of the text
                             EditCase{"one two  three", 5, 1, false, "vvvvv.vvvvvvvv"},
                             EditCase{"one two  three", 5, 0, false, "vvvvvvvvvvvvvv"}));

} // namespace
