/*
 * Checks how HTML text is split into elements and classes, and that updating the attributes after
 * an edit gives the same bits as building them from scratch. The first tests compare whole builds
 * with expected class strings and start positions. The later ones keep a text buffer and its
 * attributes together: an edit changes the buffer first, then the incremental update repairs the
 * attributes or asks for a full build, and a fresh build serves as the reference. The last group
 * uses very long or unfinished input, where repeated searching would be slow.
 */
#include "editor/HtmlHighlighter.h"

#include "editor/TextBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace editor;

// The class of every character as a digit.
std::string ClassesOf(const std::string& text) {
    // The digits are 0 for text, 1 for tags, 2 for strings, 3 for comments and 4 for scripts and
    // PHP, so "a<b>c" gives "01110".
    std::vector<unsigned char> attr(text.size());
    BuildHtmlAttributes(text.data(), static_cast<int>(text.size()), attr.data());
    std::string classes;
    for (unsigned char a : attr)
        classes += static_cast<char>('0' + html::ClassOf(a));
    return classes;
}

// The positions of the element starts.
std::vector<int> StartsOf(const std::string& text) {
    std::vector<unsigned char> attr(text.size());
    BuildHtmlAttributes(text.data(), static_cast<int>(text.size()), attr.data());
    std::vector<int> starts;
    // Neighbouring elements can have the same class, so starts cannot be read from the class
    // string. That is why they have a bit of their own.
    for (size_t i = 0; i < attr.size(); ++i)
        if (attr[i] & html::ElementStart)
            starts.push_back(static_cast<int>(i));
    return starts;
}

// The expected classes need one digit for each byte of the text.
struct ClassCase {
    const char* name;
    std::string text;
    std::string classes;
};

// Found by gtest through the type of its argument. Failures then print the case name instead of
// the raw bytes of the struct.
void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << c.name;
}

class HtmlClasses : public testing::TestWithParam<ClassCase> {};

TEST_P(HtmlClasses, FollowTheElements) {
    EXPECT_EQ(ClassesOf(GetParam().text), GetParam().classes) << GetParam().text;
}

// Comments, scripts and PHP blocks need their own ending. Without it the opening falls back to a
// tag up to the next ">", and without that to text. In "<!-- a > b" the first 8 characters are a
// tag and the last 2 text. Quotes hide a ">", so in the unclosed-quote case the tag never ends:
// its beginning is text while the string keeps class 2.
INSTANTIATE_TEST_SUITE_P(
    , HtmlClasses,
    testing::Values(ClassCase{"PlainText", "abc", "000"}, ClassCase{"Tag", "a<b>c", "01110"},
                    ClassCase{"QuotedGreaterThanStaysInTheString", "<a href=\"x>y\">t",
                              "11111111"
                              "22222"
                              "1"
                              "0"},
                    ClassCase{"UnfinishedTagIsText", "a <b c", "000000"},
                    ClassCase{"UnfinishedTagKeepsItsStrings", "x<a \"q\" b",
                              "0"
                              "000"
                              "222"
                              "00"},
                    ClassCase{"UnclosedQuoteRunsToTheEnd", "<a \"b>c",
                              "000"
                              "2222"},
                    ClassCase{"Comment", "<!-- c -->x",
                              "3333333333"
                              "0"},
                    ClassCase{"CommentWithTagsInside", "<!--<p>-->", "3333333333"},
                    ClassCase{"CommentWithoutEndIsATagUpToTheNextGreaterThan", "<!-- a > b",
                              "11111111"
                              "00"},
                    ClassCase{"ScriptWithLessThanInside", "<SCRIPT>if(a<b)x;</SCRIPT>t",
                              std::string(26, '4') + "0"},
                    ClassCase{"ScriptInAnyCaseWithBlanks", "< script>a<  /Script  >z",
                              std::string(23, '4') + "0"},
                    ClassCase{"ScriptClosedByAnotherNameIsNoScript", "<SCRIPT>a</SCRIPX>",
                              "11111111"
                              "0"
                              "111111111"},
                    ClassCase{"ScriptWithoutClosingTagIsATag", "<SCRIPT>a<b>c",
                              "11111111"
                              "0"
                              "111"
                              "0"},
                    ClassCase{"ScriptNameAtTheVeryEndIsUnfinished", "x<SCRIPT", "00000000"},
                    ClassCase{"Php", "<?php echo 1; ?>x", std::string(16, '4') + "0"},
                    ClassCase{"PhpWithoutEndIsATag", "<?PHP a > b",
                              "111111111"
                              "00"},
                    ClassCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlHighlighterTest, EveryElementStartIsMarked) {
    // The comment takes up 5 to 12 as one element, and the unfinished "<i" starts an element of
    // its own at 13 although its class is text.
    EXPECT_EQ(StartsOf("a<b>c<!--x--><i"), (std::vector<int>{0, 1, 4, 5, 13}));
    // The "<" inside the script starts nothing. The script is one element of 8 + 3 + 9 = 20
    // characters, and the line break follows at 20.
    EXPECT_EQ(StartsOf("<SCRIPT>a<b</SCRIPT>\n"), (std::vector<int>{0, 20}));
}

TEST(HtmlHighlighterTest, BlockAtFindsTheElementAroundAPosition) {
    const std::string text = "ab<b>cd";
    std::vector<unsigned char> attr(text.size());
    BuildHtmlAttributes(text.data(), 7, attr.data());
    int start = -1;
    int length = -1;
    // Looks back from 3 to the start bit at 2 and forward to the next one at 5, which gives the
    // length 3.
    HtmlBlockAt(attr.data(), 7, 3, start, length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 3);
    // A position on a start bit belongs to the element that begins there, not to the one before.
    HtmlBlockAt(attr.data(), 7, 2, start, length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 3);
    // At and past the end: the last element.
    HtmlBlockAt(attr.data(), 7, 7, start, length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 2);
    // An empty text has no start bit to find, so both results have to be set to 0 without reading
    // the attributes.
    HtmlBlockAt(attr.data(), 0, 0, start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);
}

TEST(HtmlHighlighterTest, LongElementsAreFoundAcrossWordBoundaries) {
    // Starts at every distance from the position, so the eight-at-a-time
    // search is checked at every alignment.
    for (int gap = 0; gap < 40; ++gap) {
        const std::string text = std::string(5, 'x') + "<b>" + std::string(gap, 'y') + "z";
        std::vector<unsigned char> attr(text.size());
        const int n = static_cast<int>(text.size());
        BuildHtmlAttributes(text.data(), n, attr.data());
        int start;
        int length;
        // From the last character the start at 8 lies exactly gap bytes back, so the backward
        // search is tried over 0 to 39 bytes.
        HtmlBlockAt(attr.data(), n, n - 1, start, length);
        EXPECT_EQ(start, 8) << gap;
        EXPECT_EQ(length, gap + 1) << gap;
        // The forward search from 0 stops at the tag, so its result must not depend on the gap.
        HtmlBlockAt(attr.data(), n, 0, start, length);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(length, 5);
    }
}

// ------------------------------------------------------------- incremental

// A text with its attributes, kept up to date by the incremental rule (or a
// full build when it asks for one).
class Highlighted {
public:
    explicit Highlighted(const std::string& text) {
        FBuffer.Insert(0, text, 0);
        Build();
    }

    void Insert(int pos, const std::string& text) {
        // The update gets the text after the insertion and the number of characters the buffer
        // says it added.
        const int count = FBuffer.Insert(pos, text, 0);
        Update(pos, count);
    }
    void Erase(int pos, int count) {
        FBuffer.Erase(pos, count);
        // After a deletion nothing new stands at the position, so the count is 0 and the update
        // works from the characters now meeting there.
        Update(pos, 0);
    }
    // Replacing a selection: a deletion, then an insertion.
    void Replace(int pos, int count, const std::string& text) {
        // This makes two separate updates, so the attributes also have to be right for the text in
        // between. Last() then describes the insertion.
        Erase(pos, count);
        Insert(pos, text);
    }
    // Overwrite mode: one character in place.
    void Overwrite(int pos, char ch) {
        FBuffer.Overwrite(pos, ch);
        // The length is unchanged, but the new character can open or close an element, so it is
        // treated like one inserted character.
        Update(pos, 1);
    }

    std::string Text() const { return FBuffer.Text().ToStdString(); }
    int Length() const { return FBuffer.Length(); }
    // Describes the latest single update; an earlier request for a full build shows only in
    // FullBuilds().
    const HtmlUpdate& Last() const { return FLast; }
    int FullBuilds() const { return FFullBuilds; }

    // The highlighter's bits equal those of a fresh build of the text.
    testing::AssertionResult MatchesFullBuild() const {
        // Masks the stored bytes because a buffer's attributes may carry other bits, while a fresh
        // build gives just the highlighter's.
        const int n = FBuffer.Length();
        std::vector<unsigned char> fresh(static_cast<size_t>(n));
        BuildHtmlAttributes(FBuffer.Data(), n, fresh.data());
        const unsigned char* attr = reinterpret_cast<const unsigned char*>(FBuffer.Attr().Data());
        for (int i = 0; i < n; ++i)
            if ((attr[i] & html::HighlightBits) != fresh[static_cast<size_t>(i)])
                return testing::AssertionFailure()
                       << "attribute " << i << " is " << int(attr[i] & html::HighlightBits)
                       << ", a full build gives " << int(fresh[static_cast<size_t>(i)]) << " in:\n"
                       << Text();
        return testing::AssertionSuccess();
    }

private:
    void Build() { BuildHtmlAttributes(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData()); }
    void Update(int pos, int count) {
        // Works on the attributes in place, so the buffer must already hold the edited text and
        // its attributes must have been right before the edit.
        FLast = UpdateHtmlAttributes(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData(), pos,
                                     count, FScratch);
        // When the update gives up, the attributes are not valid until Build() has run. The count
        // lets a test check how often that happens.
        if (FLast.needsFullBuild) {
            ++FFullBuilds;
            Build();
        }
    }

    TextBuffer FBuffer;
    // Working memory handed to the updates and kept between them, so it need not be allocated for
    // each edit.
    std::vector<unsigned char> FScratch;
    HtmlUpdate FLast;
    int FFullBuilds = 0;
};

std::string ReadPage() {
    std::ifstream in(std::string(ZIMRA_TEST_DATA) + "/editor/page.html", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // Catches a missing or shortened data file, which would otherwise leave the page tests with
    // almost no HTML to work on.
    EXPECT_GT(text.size(), 1000u);
    return text;
}

// Stands for one replacement: erase characters are removed at pos and insert is put there. Either
// part may be empty.
struct EditCase {
    const char* name;
    std::string text;
    int pos;
    int erase;
    std::string insert;
};

void PrintTo(const EditCase& edit, std::ostream* out) {
    *out << edit.name;
}

class IncrementalEdits : public testing::TestWithParam<EditCase> {};

// Each edit as an insertion, as a deletion of what it inserts, and as a
// replacement, also typed one character at a time.
TEST_P(IncrementalEdits, GiveTheAttributesOfAFullBuild) {
    const EditCase& edit = GetParam();
    {
        Highlighted h(edit.text);
        h.Replace(edit.pos, edit.erase, edit.insert);
        EXPECT_TRUE(h.MatchesFullBuild());
        // And back again.
        h.Replace(edit.pos, static_cast<int>(edit.insert.size()),
                  edit.text.substr(static_cast<size_t>(edit.pos), static_cast<size_t>(edit.erase)));
        // The text is compared first, so that a difference in the attributes can be put down to
        // the update and not to the edit.
        EXPECT_EQ(h.Text(), edit.text);
        EXPECT_TRUE(h.MatchesFullBuild());
    }
    {
        Highlighted h(edit.text);
        h.Erase(edit.pos, edit.erase);
        ASSERT_TRUE(h.MatchesFullBuild());
        for (size_t i = 0; i < edit.insert.size(); ++i) {
            // Typing "-->" passes through "-" and "--", which close nothing; the last character
            // alone changes the elements. A single insertion of all three would not test these
            // steps.
            h.Insert(edit.pos + static_cast<int>(i), edit.insert.substr(i, 1));
            ASSERT_TRUE(h.MatchesFullBuild()) << "after typing " << i + 1;
        }
        // Backspace over what was typed.
        for (size_t i = edit.insert.size(); i > 0; --i) {
            // Removes the typed characters from the last to the first, so the same intermediate
            // texts are met again, this time by deletion.
            h.Erase(edit.pos + static_cast<int>(i) - 1, 1);
            ASSERT_TRUE(h.MatchesFullBuild()) << "after deleting back to " << i - 1;
        }
    }
}

// Initialised before the positions below, which search it; within one file this follows the order
// of definition, so Page has to stay first.
const std::string Page = ReadPage();
// The page has to keep the pieces of text named here, because the cases take their positions from
// them. The added offsets put the edit inside a word instead of at its edge.
const int PageMiddle = static_cast<int>(Page.find("<p align=CENTER>"));
const int InComment = static_cast<int>(Page.find("an old note")) + 3;
const int InQuote = static_cast<int>(Page.find("A > B logo")) + 2;
const int InScript = static_cast<int>(Page.find("return a<b")) + 6;
const int BeforeUnclosed = static_cast<int>(Page.find("<!-- this comment never ends"));

// Many cases change elements far before the edit. In CommentEnd the text starts with an
// 8-character tag "<!-- a >"; after "-->" goes in at 16, the first 19 characters are one comment.
// In ScriptEndByDeletingInsideIt, removing 2 characters at 21 leaves "</SCRIPT>", so the first 22
// characters become one script.
INSTANTIATE_TEST_SUITE_P(
    , IncrementalEdits,
    testing::Values(
        EditCase{"LessThanBeforeText", "hello world <b>x</b>", 0, 0, "<"},
        EditCase{"LessThanWithoutGreaterThanAfter", "hello world", 6, 0, "<"},
        EditCase{"QuoteInATag", "<a href=x>link</a> <b>bold</b>", 8, 0, "\""},
        EditCase{"QuoteInText", "one \"two\" <b>three</b>", 4, 0, "\""},
        EditCase{"CommentEnd", "<!-- a > b <i>c</i> d", 16, 0, "-->"},
        EditCase{"CommentEndAtTheEnd", "<!-- a > <b>b</b> c", 19, 0, "-->"},
        EditCase{"CommentStart", "a <b>b</b> c --> d <i>e</i>", 2, 0, "<!--"},
        EditCase{"PhpEnd", "<?php <a> <b> ?", 15, 0, ">"},
        EditCase{"PhpEndInTheMiddle", "<?php a > b <i>x</i> c", 12, 0, "?>"},
        EditCase{"ScriptStart", "x <b>a<c</b> </SCRIPT> y", 2, 0, "<SCRIPT>"},
        EditCase{"ScriptEnd", "<SCRIPT> a <b> c <i>d</i> e", 17, 0, "</SCRIPT>"},
        EditCase{"ScriptEndCompleted", "<SCRIPT> a <b> c </SCRIPT", 25, 0, ">"},
        EditCase{"ScriptEndByDeletingInsideIt", "<script>a<b>c</SCRIPT x> d", 21, 2, ""},
        EditCase{"ScriptEndWithManyBlanks", "<SCRIPT>a<p>b<   /SCRIPT      x>", 30, 1, ""},
        EditCase{"TagInsideAScript", Page, InScript, 0, "<b>"},
        EditCase{"AtTheStartOfThePage", Page, 0, 0, "<p>"},
        EditCase{"AtTheEndOfThePage", Page, static_cast<int>(Page.size()), 0, "<!-- x"},
        EditCase{"DeletingAtTheEnd", Page, static_cast<int>(Page.size()) - 8, 8, ""},
        EditCase{"InsideAComment", Page, InComment, 0, "-- > <"},
        EditCase{"ClosingACommentEarly", Page, InComment, 0, "-->"},
        EditCase{"InsideAQuote", Page, InQuote, 0, "\"> <"},
        EditCase{"ClosingTheUnclosedComment", Page, BeforeUnclosed + 20, 0, "-->"},
        EditCase{"ReplacingATagByText", Page, PageMiddle, 16, "plain "},
        EditCase{"DeletingAScriptStart", Page, static_cast<int>(Page.find("<SCRIPT>")), 8, ""},
        EditCase{"DeletingAPhpStart", Page, static_cast<int>(Page.find("<?php")), 5, ""},
        EditCase{"DeletingACommentEnd", Page, static_cast<int>(Page.find("</p> -->")) + 5, 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlIncrementalTest, OverwritingCharactersGivesTheAttributesOfAFullBuild) {
    Highlighted h(Page);
    const std::string replacements = "<>\"-!?/ Sx";
    // The step of 7 and the ten replacements have no common factor, so all ten take their turn:
    // position 0 gets "<", 7 a blank and 14 "!". The changes stay in the text and add up.
    for (int pos = 0; pos < h.Length(); pos += 7) {
        // Line breaks are left alone, so the overwriting never joins two lines.
        if (h.Text()[static_cast<size_t>(pos)] == '\n')
            continue;
        h.Overwrite(pos, replacements[static_cast<size_t>(pos) % replacements.size()]);
        ASSERT_TRUE(h.MatchesFullBuild()) << "at " << pos;
    }
}

// Thousands of random insertions, deletions and replacements of random
// lengths, rich in the characters that matter to HTML.
TEST(HtmlIncrementalTest, RandomEditsOfARealPageGiveTheAttributesOfAFullBuild) {
    static const char* const pieces[] = {
        "<",
        ">",
        "\"",
        "-",
        "!",
        "?",
        "/",
        " ",
        "\n",
        "a",
        "S",
        "-->",
        "<!--",
        "<SCRIPT>",
        "</SCRIPT>",
        "</script >",
        "<?php",
        "?>",
        "<p align=\"x\">",
        "</p>",
        "<b>",
        "text ",
        "<  /SCRIPT>",
        "=\"",
    };
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(20240607);
    Highlighted h(Page);
    for (int step = 0; step < 4000; ++step) {
        const int length = h.Length();
        // One more than the length, so that edits at the very end occur too.
        const int pos = static_cast<int>(random() % static_cast<unsigned>(length + 1));
        std::string insert;
        // Joins up to three pieces and may give an empty string. Neighbouring pieces can form new
        // markup, such as "<" followed by "/" or "-" followed by "-->".
        for (unsigned k = random() % 4; k > 0; --k)
            insert += pieces[random() % std::size(pieces)];
        // About one edit in three may remove up to 39 characters and the others at most 2. The
        // limit keeps the deletion inside the text, and at its end it becomes 0.
        const int erase = std::min(
            length - pos, static_cast<int>(random() % 3 == 0 ? random() % 40 : random() % 3));
        switch (random() % 3) {
        case 0:
            h.Insert(pos, insert);
            break;
        case 1:
            h.Erase(pos, erase);
            break;
        default:
            // Counts as two updates, and each of them may need a full build, so the limit on full
            // builds below covers more updates than there are steps.
            h.Replace(pos, erase, insert);
            break;
        }
        ASSERT_TRUE(h.MatchesFullBuild()) << "step " << step;
        // Keep the page about its size.
        if (h.Length() > 3 * static_cast<int>(Page.size()))
            h.Erase(h.Length() / 2, h.Length() / 3);
    }
    // Most edits stay local.
    EXPECT_LT(h.FullBuilds(), 2000);
}

TEST(HtmlIncrementalTest, TypingInTheMiddleOfALongPageReadsAFewElements) {
    std::string text;
    while (text.size() < 200000)
        text += Page;
    Highlighted h(text);
    // The search begins at the middle, so a long text lies on both sides. The offset of 3 puts the
    // edits inside the word, away from the borders of its element.
    const int middle = static_cast<int>(text.find("Welcome", text.size() / 2)) + 3;
    for (const char* typed : {"x", "y", " ", "z"}) {
        h.Insert(middle, typed);
        // An update that read on to the end of the text would still give right attributes; the
        // element count is what shows that the work is local.
        EXPECT_FALSE(h.Last().needsFullBuild);
        // The tag before the text and the text itself.
        EXPECT_EQ(h.Last().elementsScanned, 2);
    }
    // All the insertions went in at the same position, so this removes the last two typed, "z" and
    // the blank.
    h.Erase(middle, 2);
    EXPECT_FALSE(h.Last().needsFullBuild);
    EXPECT_EQ(h.Last().elementsScanned, 2);
    // At the start of an element the one before it and the next are read too.
    h.Insert(middle - 3, "<");
    EXPECT_LE(h.Last().elementsScanned, 4);
    EXPECT_TRUE(h.MatchesFullBuild());
}

TEST(HtmlIncrementalTest, EndsOfCommentsAndPhpBlocksAskForAFullBuild) {
    for (const char* end : {"-->", "?>"}) {
        Highlighted h("abc <b>def</b> ghi");
        // There is nothing open in this text, yet the update asks for a full build. Such an ending
        // could complete an opening at any distance before it, and finding that out means reading
        // back through the text.
        h.Insert(2, end);
        EXPECT_TRUE(h.Last().needsFullBuild) << end;
    }
}

// ----------------------------------------------------------------- bad input

TEST(HtmlBadInputTest, ATenMegabyteSingleLineIsColouredAndEdited) {
    std::string line;
    while (line.size() < 10'000'000)
        line += "word <b attr=\"v\">bold</b> and <!-- note --> ";
    Highlighted h(line);
    const int middle = static_cast<int>(line.size() / 2);
    // The "<" comes first and the rest of the tag after it, so the update also meets an opening
    // that may reach up to the next ">" of the text.
    h.Insert(middle, "<");
    h.Insert(middle + 1, "i>");
    // Takes the three characters of "<i>" out again, which brings back the original line. The
    // check that follows concerns this last update.
    h.Erase(middle, 3);
    EXPECT_FALSE(h.Last().needsFullBuild);
    EXPECT_EQ(h.Text(), line);
    EXPECT_TRUE(h.MatchesFullBuild());
}

TEST(HtmlBadInputTest, ATenMegabyteTextWithoutTagsIsOneElement) {
    Highlighted h(std::string(10'000'000, 'a'));
    h.Insert(5'000'000, "b");
    // There is no tag before the text, so one element is read instead of the two seen when typing
    // after a tag, however long that element is.
    EXPECT_EQ(h.Last().elementsScanned, 1);
    EXPECT_TRUE(h.MatchesFullBuild());
}

// Unclosed comments, PHP blocks and scripts each search to the end of the
// text; a failed search is remembered, so many of them cost one search.
TEST(HtmlBadInputTest, ManyUnclosedCommentsScriptsAndPhpBlocksAreReadInLinearTime) {
    // "<!-- >" fits about 666,667 times into 4,000,000 characters, so a search to the end for each
    // would take over a million million steps. The last unit mixes the three kinds, so remembering
    // just the latest failed search would not be enough. There is no time limit in the test; slow
    // reading shows in how long it runs.
    for (const std::string unit : {"<!-- >", "<SCRIPT>", "<?php>", "<!-- <SCRIPT> <?php >"}) {
        std::string text;
        while (text.size() < 4'000'000)
            text += unit;
        std::vector<unsigned char> attr(text.size());
        BuildHtmlAttributes(text.data(), static_cast<int>(text.size()), attr.data());
        // With no ending anywhere, the first and the last opening must both fall back to a tag.
        // The last character of each unit is the ">" of such a tag.
        EXPECT_EQ(html::ClassOf(attr[0]), html::TagClass) << unit;
        EXPECT_EQ(html::ClassOf(attr.back()), html::TagClass) << unit;
    }
}

TEST(HtmlBadInputTest, UnclosedQuoteAndTagAtTheEndEditAsAFullBuild) {
    Highlighted h("<p>x</p><a href=\"unclosed");
    // Closes the string, but the tag still has no ">", so it remains unfinished.
    h.Insert(h.Length(), "\"");
    EXPECT_TRUE(h.MatchesFullBuild());
    h.Insert(h.Length(), ">");
    EXPECT_TRUE(h.MatchesFullBuild());
    // Removes the quote at 25 and leaves the ">" behind it. That character is now inside the open
    // string again and no longer ends the tag.
    h.Erase(h.Length() - 2, 1);
    EXPECT_TRUE(h.MatchesFullBuild());
    // The update has to cope with a text of length 0, where there is no element around the
    // position.
    h.Erase(0, h.Length());
    EXPECT_EQ(h.Length(), 0);
}

} // namespace
