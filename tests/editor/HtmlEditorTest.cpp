/*
 * Runs the HTML editor without a window and compares its text, caret, attribute bytes and cell
 * styles with expected values after loading, typing, mouse presses and timer ticks. The fixture
 * empties the settings and installs a recording user interface; its factory hands the editor a
 * small word list, loads the text and rebuilds, so a first spelling pass has run before a test
 * looks at the result. Later passes run when a test fires the spelling timer. One attribute byte
 * holds both the HTML class and the spelling state of a character, so checks mask the bits they
 * need.
 */
#include "editor/HeadlessHtmlEditor.h"

#include "app/HeadlessUi.h"
#include "common/Config.h"
#include "editor/VirtualKeys.h"
#include "editor/Vocabulary.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace editor;
using namespace editor_test;
using editor::html::ClassOf;

// The alphabet line of a word list. Without such a line no byte counts as a letter, so no word is
// ever found in the text; the NoAlphabet case below relies on that.
constexpr char Letters[] = "chars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A word list of the test's own.
class ListDictionary : public SpellingDictionary {
public:
    // The text goes through the same parser as a vocabulary file, so it needs one word per line
    // and an alphabet line.
    explicit ListDictionary(const std::string& fileText) : FList(fileText) {}
    // Counts how often the editor asks, which lets a test prove that a finished or disabled
    // spelling pass leaves the vocabulary alone.
    bool Ready() override {
        ++requests;
        return ready;
    }
    // A vocabulary that is not ready has no letters, so a pass that ignored Ready() would still
    // find no words to mark.
    bool IsLetter(unsigned char c) const override { return ready && FList.IsLetter(c); }
    bool Contains(std::string_view word) const override { return FList.Contains(word); }

    bool ready = true;
    int requests = 0;

private:
    VocabularyData FList;
};

// Records what the editor tells the main window.
class RecordingUi : public HeadlessUi {
public:
    // Keeps all reports in order, so a test can check the number of calls as well as the latest
    // value. The codes are 0 left, 1 centre, 2 right, 3 justify and -1 for no alignment.
    void SetAlignButtons(int alignment) override { alignments.push_back(alignment); }
    bool TagCaseUpper() override { return upper; }
    void ShowMessage(BoxKind, const LString& text) override {
        messages.push_back(text.ToStdString());
    }

    std::vector<int> alignments;
    std::vector<std::string> messages;
    bool upper = true;
};

class HtmlEditorTest : public testing::Test {
protected:
    // Runs once for each suite built on this fixture. The alignment tests need the tag database,
    // since it decides which tags accept ALIGN.
    static void SetUpTestSuite() {
        SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
        LoadTagDatabase();
    }

    // The configuration is shared by the whole process, so values set by an earlier test are
    // emptied here. An empty value makes the editor fall back to its default, such as 8421376 for
    // strings.
    void SetUp() override {
        for (const char* key : {"HL", "Orfo", "ColorText", "ColorTags", "ColorStrings",
                                "ColorComments", "ColorScript", "ColorBackground"})
            SetConfig(key, "");
        SetUi(&ui);
    }
    // The interface is a member of the fixture and dies with it, so the global pointer has to be
    // cleared first.
    void TearDown() override { SetUi(nullptr); }

    // A new editor on the test's dictionary, holding `text` as if loaded.
    std::unique_ptr<HeadlessHtmlEditor> Editor(const std::string& text, int cols = 60,
                                               int rows = 10) {
        auto edit = std::make_unique<HeadlessHtmlEditor>(cols, rows);
        // The dictionary must be set before HL_Rebuild, because the rebuild already checks the
        // visible words. It is a fixture member and so outlives the editors, which are locals of
        // the tests.
        edit->Html().SetDictionary(dictionary);
        SetText(*edit, text);
        edit->HL_Rebuild();
        return edit;
    }

    static unsigned char Attr(const HeadlessHtmlEditor& edit, int pos) {
        // The attribute string is read one place further on: the attribute of text position 0 is
        // at index 1. The cast keeps values above 127 from turning negative.
        return static_cast<unsigned char>(edit.Attributes()[pos + 1]);
    }
    // The misspelt marks as a string: '~' marked, '.' not.
    static std::string Marks(const HeadlessHtmlEditor& edit) {
        std::string marks;
        for (int i = 0; i < edit.GetTextSize(); ++i)
            marks += (Attr(edit, i) & html::Misspelt) ? '~' : '.';
        return marks;
    }
    static testing::AssertionResult MatchesFullBuild(const HeadlessHtmlEditor& edit) {
        const int n = edit.GetTextSize();
        // A fresh build knows nothing about spelling, so the editor's bytes are masked with
        // HighlightBits before the comparison. Otherwise a verified word would count as a
        // difference.
        std::vector<unsigned char> fresh(static_cast<size_t>(n));
        BuildHtmlAttributes(edit.GetText(), n, fresh.data());
        for (int i = 0; i < n; ++i)
            if ((Attr(edit, i) & html::HighlightBits) != fresh[static_cast<size_t>(i)])
                return testing::AssertionFailure() << "attribute " << i << " differs in\n"
                                                   << edit.Text().ToStdString();
        return testing::AssertionSuccess();
    }
    // The style of the grid cell that shows a position on the first row.
    static uint8_t StyleOfCell(HeadlessHtmlEditor& edit, int column) {
        // Goes from the cell to its attribute and from there to the style. The column equals the
        // text position only on the first row and while no line is wrapped before it.
        CellGrid& grid = edit.Grid();
        return grid.AttrStyle(grid.Attrs()[grid.Index(column, 0)]);
    }

    RecordingUi ui;
    // The words are in lower case and "wrld" is left out on purpose, as the tests use it for their
    // misspelling. "a" and "title" are listed so that the markup in the tests is not marked.
    ListDictionary dictionary{std::string("hello\r\nworld\r\nthe\r\ngarden\r\na\r\ntitle\r\n") +
                              Letters};
};

// ----------------------------------------------------------------- colours

TEST_F(HtmlEditorTest, ColoursComeFromTheConfigurationByClass) {
    SetConfigInt("ColorTags", 0x123456);
    SetConfigInt("ColorComments", 0x0000AA);
    auto edit = Editor("x");
    const CellGrid& grid = edit->Grid();
    // The low four bits of an attribute choose the colour and the high four are flags, so the same
    // five colours repeat in all 16 blocks. For example 65, which is 64 + 1, has the tag colour
    // just as 1 has.
    for (int block = 0; block < 256; block += 16) {
        EXPECT_EQ(grid.GetColors(block + 0), 0u);
        EXPECT_EQ(grid.GetColors(block + 1), 0x123456u);
        EXPECT_EQ(grid.GetColors(block + 2), 8421376u);
        EXPECT_EQ(grid.GetColors(block + 3), 0x0000AAu);
        EXPECT_EQ(grid.GetColors(block + 4), 32896u);
    }
    // The background has to be the same for all 256 values, including those whose class is not in
    // use, or parts of a line would stand out.
    for (int a = 0; a < 256; ++a)
        ASSERT_EQ(grid.BkgColor(a), 13164222u) << a;
}

TEST_F(HtmlEditorTest, OnlyMisspeltPlainTextIsUnderlined) {
    auto edit = Editor("x");
    const CellGrid& grid = edit->Grid();
    std::vector<int> underlined;
    for (int a = 0; a < 256; ++a)
        if (grid.AttrStyle(a) & StyleWavyUnderline)
            underlined.push_back(a);
    // These are the values with bit 64 set and the low four bits zero. 65 is missing because its
    // class is 1, a tag, and 128 because bit 64 is not set.
    EXPECT_EQ(underlined, (std::vector<int>{64, 80, 96, 112, 192, 208, 224, 240}));
}

TEST_F(HtmlEditorTest, WithoutColouringTextIsPlainButStillClassified) {
    SetConfigInt("ColorTags", 0x123456);
    auto edit = Editor("a<b>c");
    EXPECT_EQ(edit->Grid().GetColors(1), 0x123456u);
    // Switched off later (the options dialog, then a rebuild of every tab).
    SetConfigBool("HL", false);
    // The switch is read again by the rebuild, so an open editor follows a changed option without
    // being created anew.
    edit->HL_Rebuild();
    EXPECT_FALSE(edit->Html().HLEnabled());
    for (int a = 0; a < 256; ++a) {
        ASSERT_EQ(edit->Grid().GetColors(a), ColourBlack) << a;
        ASSERT_EQ(edit->Grid().BkgColor(a), ColourWhite) << a;
    }
    // Position 1 is the "<" of "<b>". The classes stay in the attributes and just the colours are
    // levelled to black on white.
    EXPECT_EQ(ClassOf(Attr(*edit, 1)), html::TagClass);
}

// ---------------------------------------------------------------- spelling

TEST_F(HtmlEditorTest, MisspeltWordsAreMarkedAndUnderlinedOnlyInText) {
    auto edit = Editor("hello wrld <a title=wrld>the</a>");
    // The misspelt bit is set inside the tag as well, at 20 to 23, while "a" and "title" are in
    // the word list and stay unmarked. The difference between text and tag is made by the cell
    // style, checked below.
    EXPECT_EQ(Marks(*edit),
              std::string(6, '.') + "~~~~" + std::string(10, '.') + "~~~~" + std::string(8, '.'));
    EXPECT_FALSE(edit->Html().OrfoPending());
    EXPECT_TRUE(StyleOfCell(*edit, 6) & StyleWavyUnderline);
    EXPECT_FALSE(StyleOfCell(*edit, 20) & StyleWavyUnderline);
    EXPECT_FALSE(StyleOfCell(*edit, 0) & StyleWavyUnderline);
}

TEST_F(HtmlEditorTest, WordsAreMatchedWhateverTheirCase) {
    auto edit = Editor("HELLO World gArDeN");
    // The list holds these words in lower case, so all 18 characters stay unmarked only if the
    // lookup ignores case.
    EXPECT_EQ(Marks(*edit), std::string(18, '.'));
}

TEST_F(HtmlEditorTest, MarksWaitForTheVocabularyAndComeWithTheTimer) {
    dictionary.ready = false;
    auto edit = Editor("hello wrld");
    EXPECT_EQ(Marks(*edit), "..........");
    // An unready vocabulary leaves the work pending and the timer running. If either were dropped
    // here, the marks would not come once the words are loaded.
    EXPECT_TRUE(edit->Html().OrfoPending());
    EXPECT_TRUE(edit->TimerRunning(HtmlEditorLogic::OrfoTimer));
    // A tick that finds the vocabulary still not ready must not mark the words as verified, or the
    // later tick would skip them.
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), "..........");
    dictionary.ready = true;
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), "......~~~~");
    // Equality, not a bit test: the cell has the wavy underline and no other style.
    EXPECT_EQ(StyleOfCell(*edit, 7), StyleWavyUnderline);
    EXPECT_FALSE(edit->Html().OrfoPending());
    // Nothing more to do: the vocabulary is not asked again.
    const int requests = dictionary.requests;
    edit->FireOrfoTimer();
    EXPECT_EQ(dictionary.requests, requests);
}

TEST_F(HtmlEditorTest, EditsMakeTheWordsAroundThemUnverified) {
    auto edit = Editor("hello world");
    edit->SetSelStart(11);
    Type(*edit, "x");
    // An edit just makes words unverified; the check itself waits for the timer, which is why each
    // edit here is followed by FireOrfoTimer.
    EXPECT_TRUE(edit->Html().OrfoPending());
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), "......~~~~~~");
    // Deleting the last character of the text checks the word again.
    edit->BkSpace();
    // The caret is now at the end of the text with no character after it, so the word to its left
    // is the one that has to lose its verified state.
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), "...........");
    edit->SetSelStart(2);
    Type(*edit, "q");
    edit->FireOrfoTimer();
    // Typing at 2 gives "heqllo world". The whole word at 0 to 5 is marked, so the edit must
    // unverify the letters on both sides of the caret.
    EXPECT_EQ(Marks(*edit), "~~~~~~......");
}

TEST_F(HtmlEditorTest, OnlyTheVisibleTextIsCheckedAndScrollingChecksTheRest) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "hello wrld\n";
    auto edit = Editor(text, 40, 10);
    EXPECT_TRUE(Attr(*edit, 6) & html::Misspelt);
    const int far = edit->Position(400, 6);
    EXPECT_FALSE(Attr(*edit, far) & html::Verified);
    EXPECT_TRUE(edit->Html().OrfoPending());
    edit->SetTopPos(edit->Position(395, 0));
    edit->FireOrfoTimer();
    EXPECT_TRUE(Attr(*edit, far) & html::Misspelt);
    // The spelling pass must not scroll the text back.
    EXPECT_EQ(edit->RowStart(0), edit->Position(395, 0));
}

TEST_F(HtmlEditorTest, WithoutWordWrapOnlyTheVisibleColumnsAreChecked) {
    std::string line = "hello";
    while (line.size() < 5000)
        line += " wrld";
    auto edit = Editor(line + "\nwrld\n", 40, 10);
    edit->SetWordWrap(false);
    edit->HL_Rebuild();
    EXPECT_TRUE(Attr(*edit, 6) & html::Misspelt);
    EXPECT_FALSE(Attr(*edit, 4000) & html::Verified);
    // The second line is on screen although its text position lies past 5000. Without wrapping the
    // visible text is therefore one piece per row, not a single range of positions.
    EXPECT_TRUE(Attr(*edit, edit->Position(1, 0)) & html::Misspelt);
    edit->SetTopPos(3990);
    edit->FireOrfoTimer();
    // Position 4000 is a blank, since 5 + 5 * 799 = 4000, so it has no misspelt mark to look for.
    // The verified bit shows that the pass reached it.
    EXPECT_TRUE(Attr(*edit, 4000) & html::Verified);
}

TEST_F(HtmlEditorTest, SpellingOffShowsNoMarks) {
    auto edit = Editor("hello wrld");
    EXPECT_EQ(Marks(*edit), "......~~~~");
    // Switching off clears the marks at once, without a timer tick or a rebuild.
    edit->Html().SetOrfoEnabled(false);
    EXPECT_EQ(Marks(*edit), "..........");
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), "..........");
    SetConfigBool("Orfo", false);
    auto off = Editor("hello wrld");
    EXPECT_FALSE(off->Html().OrfoEnabled());
    EXPECT_EQ(Marks(*off), "..........");
    // The single request comes from the first editor's rebuild. Neither the tick after switching
    // off nor the second editor asks, so disabled spelling does not cause a vocabulary to load.
    EXPECT_EQ(dictionary.requests, 1);
}

TEST_F(HtmlEditorTest, ARightPressRemembersTheMisspeltWordUnderTheMouse) {
    auto edit = Editor("hello wrld");
    // The word is static and shared by all editors, so it is emptied first to remove what another
    // test may have left.
    HtmlEditorLogic::WordToAdd = "";
    edit->RightPress(CellX(*edit, 8), CellY(*edit, 0));
    EXPECT_EQ(HtmlEditorLogic::WordToAdd, "wrld");
    // A correct word leaves it as it was.
    edit->RightPress(CellX(*edit, 1), CellY(*edit, 0));
    EXPECT_EQ(HtmlEditorLogic::WordToAdd, "wrld");
    EXPECT_EQ(edit->GetSelStart(), 0);
    // With spelling off the press empties the word, unlike a press on a correct word with spelling
    // on, which keeps the previous one.
    edit->Html().SetOrfoEnabled(false);
    edit->RightPress(CellX(*edit, 1), CellY(*edit, 0));
    EXPECT_EQ(HtmlEditorLogic::WordToAdd, "");
}

struct OddVocabulary {
    const char* name;
    std::string text;
};

class HtmlEditorOddVocabulary : public HtmlEditorTest,
                                public testing::WithParamInterface<OddVocabulary> {};

// Empty, binary and alphabet-less files give no letters: nothing is marked.
TEST_P(HtmlEditorOddVocabulary, MarksNothing) {
    // Declared before the editor so that it is destroyed after it. The fixture's factory cannot be
    // used because it installs the fixture's own word list.
    ListDictionary odd(GetParam().text);
    auto edit = std::make_unique<HeadlessHtmlEditor>(60, 10);
    edit->Html().SetDictionary(odd);
    // The last three bytes are above 127, which checks that such characters are handled as
    // unsigned values when letters are looked up.
    SetText(*edit, "hello wrld <b>x</b> \xe0\xe1\xe2");
    edit->HL_Rebuild();
    edit->FireOrfoTimer();
    EXPECT_EQ(Marks(*edit), std::string(static_cast<size_t>(edit->GetTextSize()), '.'));
    // The vocabulary is ready, though without letters, so the pass counts as finished. A
    // vocabulary that never becomes ready keeps it pending instead.
    EXPECT_FALSE(edit->Html().OrfoPending());
}

std::string Binary() {
    std::string bytes;
    // The bytes are the same on each run. As 251 is prime, 251 steps in a row give all values from
    // 0 to 250, zero bytes and line breaks among them, starting 0, 138, 25.
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i * 7919 % 251);
    return bytes;
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(, HtmlEditorOddVocabulary,
                         testing::Values(OddVocabulary{"Empty", ""},
                                         OddVocabulary{"Binary", Binary()},
                                         OddVocabulary{"NoAlphabet", "hello\r\nworld\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's own vocabulary, loaded on the loader thread when the first
// spelling pass asks for it.
class HtmlEditorSharedVocabulary : public HtmlEditorTest {
protected:
    // The scratch folder takes the place of the program directory after the base set-up, so each
    // test decides whether Voc.dat is there. It has to be in place before the first spelling pass.
    void SetUp() override {
        HtmlEditorTest::SetUp();
        SetProgramDir(folder.ProgramPath());
    }
    void TearDown() override {
        // The vocabulary belongs to the process, so it is shut down before the directory is
        // restored. The next test depends on starting without the words of this one.
        VocShutdown();
        SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
        HtmlEditorTest::TearDown();
    }
    ScratchFolder folder;
};

TEST_F(HtmlEditorSharedVocabulary, TheFirstPassStartsTheLoadAndALaterOneMarks) {
    folder.Write("Voc.dat", std::string("hello\r\n") + Letters + "\r\n");
    HeadlessHtmlEditor edit(60, 10);
    SetText(edit, "hello wrld");
    edit.HL_Rebuild();
    EXPECT_EQ(Marks(edit), "..........");
    // Waiting for the loader takes the timing out of the test. The finished load alone adds no
    // marks; the next timer pass does.
    VocJoinLoader();
    edit.FireOrfoTimer();
    EXPECT_EQ(Marks(edit), "......~~~~");
    VocAdd("wrld");
    // The word was already verified as misspelt, so the rebuild is used to have it checked again
    // with the added word.
    edit.HL_Rebuild();
    EXPECT_EQ(Marks(edit), "..........");
}

TEST_F(HtmlEditorSharedVocabulary, WithoutVocDatTheEditorWorksAndMarksNothing) {
    HeadlessHtmlEditor edit(60, 10);
    SetText(edit, "hello wrld");
    edit.HL_Rebuild();
    VocJoinLoader();
    // Typing makes words unverified and gives the following tick something to do while the
    // vocabulary is still missing.
    Type(edit, "<b>x</b> ");
    edit.FireOrfoTimer();
    VocJoinLoader();
    EXPECT_EQ(Marks(edit), std::string(static_cast<size_t>(edit.GetTextSize()), '.'));
    // The pass stays pending because no vocabulary arrived, and the missing file is not reported
    // to the user.
    EXPECT_TRUE(edit.Html().OrfoPending());
    EXPECT_TRUE(ui.messages.empty());
}

// -------------------------------------------------------------- alignment

TEST_F(HtmlEditorTest, TheCaretInAClosingTagShowsTheOpeningTagsAlignment) {
    auto edit = Editor("<P ALIGN=CENTER>text</P> after");
    // Drops the reports made while the text was loaded, so that the list below holds just those of
    // the caret move.
    ui.alignments.clear();
    edit->SetSelStart(22);
    ASSERT_NE(edit->Html().TI(), nullptr);
    EXPECT_EQ(edit->Html().TI()->Name, "P");
    // Position 22 is inside "</P>", which starts at 20. One move gives exactly one report, and 1
    // stands for CENTER.
    EXPECT_EQ(ui.alignments, std::vector<int>{1});
    // After the closing tag no tag governs.
    edit->SetSelStart(26);
    EXPECT_EQ(edit->Html().TI(), nullptr);
    EXPECT_EQ(ui.alignments.back(), -1);
}

struct AlignmentCase {
    const char* text;
    int caret;
    int alignment;
};

class HtmlEditorAlignment : public HtmlEditorTest,
                            public testing::WithParamInterface<AlignmentCase> {};

TEST_P(HtmlEditorAlignment, IsReportedForTheTagAtTheCaret) {
    auto edit = Editor(GetParam().text);
    edit->SetSelStart(GetParam().caret);
    // Guards the next line, as back() must not be called on an empty vector. Text without any tag
    // has to be reported too, as -1.
    ASSERT_FALSE(ui.alignments.empty());
    EXPECT_EQ(ui.alignments.back(), GetParam().alignment);
}

INSTANTIATE_TEST_SUITE_P(, HtmlEditorAlignment,
                         testing::Values(AlignmentCase{"<p align=\"left\">x</p>", 17, 0},
                                         AlignmentCase{"<p align=\"left\">x</p>", 3, 0},
                                         AlignmentCase{"<DIV ALIGN=right>xx", 18, 2},
                                         AlignmentCase{"<h1 Align=\"Justify\">x", 20, 3},
                                         AlignmentCase{"<p align=middle>x", 16, -1},
                                         AlignmentCase{"<p align=>x", 10, -1},
                                         AlignmentCase{"<p>x", 3, -1},
                                         // B takes no ALIGN in the tag database.
                                         AlignmentCase{"<b align=left>x", 14, -1},
                                         AlignmentCase{"plain text", 4, -1}));

TEST_F(HtmlEditorTest, PressingAnAlignmentAddsTheAttributeAndReleasingRemovesIt) {
    auto edit = Editor("<P>text</P>");
    edit->SetSelStart(5);
    EXPECT_TRUE(edit->Html().SetTagAlign("LEFT"));
    EXPECT_EQ(TextOf(*edit), "<P ALIGN=\"LEFT\">text</P>");
    // The caret stays before the same letter: the inserted attribute with its leading blank is 13
    // characters long, and 5 + 13 = 18. CENTER makes it 15 characters, which gives 20 further
    // down.
    EXPECT_EQ(edit->GetSelStart(), 18);
    EXPECT_EQ(ui.alignments.back(), 0);
    EXPECT_TRUE(MatchesFullBuild(*edit));
    EXPECT_TRUE(edit->Html().SetTagAlign("CENTER"));
    EXPECT_EQ(TextOf(*edit), "<P ALIGN=\"CENTER\">text</P>");
    EXPECT_EQ(edit->GetSelStart(), 20);
    // An empty value removes the attribute together with the blank before it, so the tag is
    // exactly as it was.
    EXPECT_TRUE(edit->Html().SetTagAlign(""));
    EXPECT_EQ(TextOf(*edit), "<P>text</P>");
    EXPECT_EQ(edit->GetSelStart(), 5);
    EXPECT_EQ(ui.alignments.back(), -1);
    // Each change is undone on its own.
    edit->Undo();
    edit->Undo();
    EXPECT_EQ(TextOf(*edit), "<P ALIGN=\"CENTER\">text</P>");
}

TEST_F(HtmlEditorTest, ACaretInsideTheRemovedAttributeMovesToItsStart) {
    auto edit = Editor("<P ALIGN=\"RIGHT\" ID=x>t");
    edit->SetSelStart(12);
    edit->Html().SetTagAlign("");
    EXPECT_EQ(TextOf(*edit), "<P ID=x>t");
    // The removed piece covers positions 2 to 15, from the blank to the closing quote. The caret
    // was at 12, inside it, and falls back to 2.
    EXPECT_EQ(edit->GetSelStart(), 2);
}

TEST_F(HtmlEditorTest, AnAlignWithoutValueGetsOne) {
    auto edit = Editor("<P ALIGN>t");
    edit->SetSelStart(9);
    edit->Html().SetTagAlign("RIGHT");
    EXPECT_EQ(TextOf(*edit), "<P ALIGN=\"RIGHT\">t");
    // The existing name is kept and the 8 characters of ="RIGHT" are added behind it, so the caret
    // goes from 9 to 17.
    EXPECT_EQ(edit->GetSelStart(), 17);
}

TEST_F(HtmlEditorTest, AlignmentAfterEditingTheTagUsesTheTagAsItIsNow) {
    auto edit = Editor("<P CLASS=abc>t");
    edit->SetSelStart(2);
    ASSERT_NE(edit->Html().TI(), nullptr);
    // Deleting forward leaves the caret where it is.
    edit->Delete(10, true);
    EXPECT_EQ(TextOf(*edit), "<P>t");
    // The tag was looked up when the caret was set, and the deletion did not move the caret.
    // Offsets remembered from the old tag would put the attribute in the wrong place.
    edit->Html().SetTagAlign("LEFT");
    EXPECT_EQ(TextOf(*edit), "<P ALIGN=\"LEFT\">t");
}

TEST_F(HtmlEditorTest, ASelectionIsWrappedInADivisionOnLinesOfItsOwn) {
    auto edit = Editor("one two three\n");
    edit->SetSelStart(4);
    edit->SetSelLength(3);
    edit->Html().SetTagAlign("RIGHT");
    EXPECT_EQ(TextOf(*edit), "one \n<DIV ALIGN=\"RIGHT\">two</DIV>\n three\n");
    // The first line with its break is 5 characters and the opening tag 19, so the caret stands
    // right before "two".
    EXPECT_EQ(edit->GetSelStart(), 5 + 19);
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_TRUE(MatchesFullBuild(*edit));
}

TEST_F(HtmlEditorTest, TheDivisionFollowsTheTagCaseAndConvertsTheSelectedTags) {
    ui.upper = false;
    auto edit = Editor("<B>bold</B>\n");
    edit->SetSelStart(0);
    edit->SetSelLength(11);
    edit->Html().SetTagAlign("CENTER");
    // The selection fills its line, so no line breaks are added. Tag and attribute names become
    // lower case, but the value keeps the case it was given.
    EXPECT_EQ(TextOf(*edit), "<div align=\"CENTER\"><b>bold</b></div>\n");
}

TEST_F(HtmlEditorTest, WithoutATagTheCaretGetsAnEmptyDivision) {
    auto edit = Editor("ab");
    edit->SetSelStart(1);
    edit->Html().SetTagAlign("JUSTIFY");
    EXPECT_EQ(TextOf(*edit), "a\n<DIV ALIGN=\"JUSTIFY\"></DIV>\nb");
    // The caret ends between the opening and the closing tag, ready for typing: 2 characters come
    // before the division and its opening tag has 21.
    EXPECT_EQ(edit->GetSelStart(), 2 + 21);
}

// ------------------------------------------------------------ bracket keys

TEST_F(HtmlEditorTest, CtrlMinusAndCtrlPlusWrapTheSelectionInBrackets) {
    auto edit = Editor("a b c");
    edit->SetSelStart(2);
    edit->SetSelLength(1);
    Press(*edit, vk::OemMinus, ssCtrl);
    EXPECT_EQ(TextOf(*edit), "a <b> c");
    EXPECT_EQ(edit->GetSelStart(), 3);
    EXPECT_EQ(edit->GetSelLength(), 1);
    EXPECT_EQ(ClassOf(Attr(*edit, 2)), html::TagClass);
    // A selection made backwards stays backwards.
    edit->SetSelStart(7);
    edit->SetSelLength(-1);
    Press(*edit, vk::OemPlus, ssCtrl);
    EXPECT_EQ(TextOf(*edit), "a <b> </c>");
    // The two characters "</" move the selection from 7 to 9. The length is still -1, so the caret
    // side is behind the "c".
    EXPECT_EQ(edit->GetSelStart(), 9);
    EXPECT_EQ(edit->GetSelLength(), -1);
    EXPECT_EQ(edit->GetSelText(), "c");
    // Without a selection the caret ends between the brackets.
    edit->SetSelStart(0);
    Press(*edit, vk::OemPlus, ssCtrl);
    EXPECT_EQ(TextOf(*edit), "</>a <b> </c>");
    EXPECT_EQ(edit->GetSelStart(), 2);
    EXPECT_TRUE(edit->IsEditorKey(vk::OemMinus, ssCtrl));
    // Windows reports AltGr as Ctrl with Alt, so this combination is not one of the editor's
    // bracket keys.
    EXPECT_FALSE(edit->IsEditorKey(vk::OemMinus, ssCtrl | ssAlt));
    // Without Ctrl nothing happens.
    Press(*edit, vk::OemMinus, 0);
    EXPECT_EQ(TextOf(*edit), "</>a <b> </c>");
}

// ------------------------------------------------- edits through the editor

// Typing, deleting, replacing selections, overwriting, undo and redo keep
// the attributes those of a full build.
TEST_F(HtmlEditorTest, RandomEditingKeepsTheAttributesOfAFullBuild) {
    std::ifstream in(std::string(ZIMRA_TEST_DATA) + "/editor/page.html", std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty string, and the test would then run on almost
    // nothing.
    ASSERT_FALSE(page.empty());
    auto edit = Editor(page, 80, 25);
    const std::string typed = "<>\"-!?/ Sa\n";
    // The fixed seed repeats the same edits, so a failing step can be reached again.
    std::mt19937 random(7);
    for (int step = 0; step < 1500; ++step) {
        const int n = edit->GetTextSize();
        // The modulus is n + 1 because the caret may also stand behind the last character. It also
        // avoids a division by zero when the text is empty.
        edit->SetSelStart(static_cast<int>(random() % static_cast<unsigned>(n + 1)));
        switch (random() % 6) {
        case 0:
            Type(*edit, typed.substr(random() % typed.size(), 1 + random() % 3));
            break;
        case 1:
            Type(*edit, "\b");
            break;
        case 2:
            edit->SetSelLength(static_cast<int>(random() % 12));
            Type(*edit, random() % 2 ? "-->" : "x");
            break;
        case 3:
            edit->SetReplaceMode(true);
            Type(*edit, typed.substr(random() % typed.size(), 1));
            // Overwriting has to be switched off again, or the typing in the other cases would
            // replace text instead of inserting it.
            edit->SetReplaceMode(false);
            break;
        case 4:
            edit->Undo();
            edit->Undo();
            break;
        default:
            edit->Redo();
            edit->Redo();
            break;
        }
        // Checked after each step, since a later edit nearby could repair a wrong attribute and
        // hide the step that caused it.
        ASSERT_TRUE(MatchesFullBuild(*edit)) << "step " << step;
    }
}

} // namespace
