/*
 * Tests the text editor widget through key, mouse, wheel and clipboard traffic, and then reads
 * back its text, its grid of character cells or its pixels. The fixture owns one editor and offers
 * helpers that put text in, set an exact column count and turn a cell into a pixel position.
 * Partial painting is tested by comparing the window as it stands after an edit with the same
 * window after Repaint, so the first picture has to be taken before Repaint is called. A small
 * highlighting subclass and the bare screen control are tried near the end.
 */
#include "editor/ui/LEdit.h"

#include "editor/ui/QtText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace {

std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class LEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit = std::make_unique<TLEdit>();
        edit->SetEditorFont("Fixedsys", 14);
        edit->resize(420, 300);
        Show(edit.get());
    }

    // Static, as it works on whatever widget it is given, also on windows that tests make
    // themselves. The window is made active because Qt gives keyboard focus only within the active
    // window; a failed ASSERT_TRUE leaves just this function and not the test.
    static void Show(QWidget* widget) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        widget->activateWindow();
        QApplication::setActiveWindow(widget->window());
        QApplication::processEvents();
    }

    void Focus() {
        edit->setFocus();
        QApplication::processEvents();
    }

    QWidget* View() const { return edit->viewport(); }
    int CellWidth() const { return edit->Grid().CharWidth(); }
    int CellHeight() const { return edit->Grid().CharHeight(); }

    // Middle of a cell, in viewport pixels.
    QPoint Cell(int column, int row) const {
        // The x lies two pixels from the left edge, not in the centre: a click in the right half
        // of a cell puts the caret after its character, and column numbers in the tests would be
        // off by one.
        return QPoint(edit->ScreenBegin() + column * CellWidth() + 2,
                      row * CellHeight() + CellHeight() / 2);
    }

    void SetText(const std::string& text) {
        edit->SelectAll();
        edit->SetSelTextBuf(text);
        edit->ClearUndo();
        edit->SetSelStart(0);
    }

    // Resizes so that the grid has exactly `cols` text columns.
    void SetColumns(int cols) {
        // The width depends on the frame, the left field and the right reserve, and these are read
        // afresh on each pass in case the resize changed them; after 4 passes the assertion
        // decides.
        for (int attempt = 0; attempt < 4 && edit->Grid().Cols() != cols; ++attempt) {
            const int frame = edit->width() - View()->width();
            const int reserve = edit->Grid().RightReserv() ? CellWidth() : 0;
            edit->resize(frame + edit->ScreenBegin() + cols * CellWidth() + 1 - reserve,
                         edit->height());
            QApplication::processEvents();
            edit->Repaint();
        }
        ASSERT_EQ(edit->Grid().Cols(), cols);
    }

    std::string RowText(int row) const {
        const editor::CellGrid& grid = const_cast<TLEdit&>(*edit).Grid();
        std::string text(grid.Chars() + grid.Index(0, row), static_cast<size_t>(grid.Cols()));
        // A blank row makes find_last_not_of return npos, and npos + 1 is 0, so the result is an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    std::string Text() const { return edit->Text().ToStdString(); }

    // The viewport's pixels as they are on the screen (the window's backing
    // store), not painted afresh as grab() would.
    QImage OnScreen() const {
        // grabWindow takes coordinates within the window, so the viewport's corner is mapped to it
        // first.
        const QPoint origin = View()->mapTo(edit->window(), QPoint(0, 0));
        return edit->screen()
            ->grabWindow(edit->window()->winId(), origin.x(), origin.y(), View()->width(),
                         View()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<TLEdit> edit;
};

TEST_F(LEditWidgetTest, FixedsysIsTheSystemFixedFontAtItsOwnSize) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Whatever size is asked for, as the bitmap font did.
    EXPECT_EQ(CellHeight(), QFontMetrics(system).height());
    for (const int asked : {0, 10, 14, 40}) {
        const QFont chosen = ScreenFont::Make("Fixedsys", asked);
        EXPECT_EQ(chosen.family(), system.family()) << asked;
        EXPECT_EQ(QFontMetrics(chosen).height(), QFontMetrics(system).height()) << asked;
    }
    EXPECT_EQ(ScreenFont::Make("fixedsys", 10).family(), system.family());
    // Another face takes the size as its cell height, an unknown one in the
    // system's fixed family.
    EXPECT_EQ(QFontInfo(ScreenFont::Make("NoSuchFontAnywhere", 14)).family(),
              QFontInfo(system).family());
    edit->SetEditorFont("Courier", 19);
    EXPECT_EQ(CellHeight(), 19);
}

TEST_F(LEditWidgetTest, TypingInsertsAtTheCaret) {
    Focus();
    QTest::keyClicks(edit.get(), "Hello");
    EXPECT_EQ(Text(), "Hello");
    EXPECT_EQ(edit->GetCaret(), 5);
    QTest::keyClick(edit.get(), Qt::Key_Home);
    QTest::keyClicks(edit.get(), "> ");
    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_EQ(Text(), "> \nHello");
    EXPECT_EQ(edit->GetCaretPos(), (editor::TextPoint{0, 1}));
    EXPECT_TRUE(edit->CursorBlinking());
}

TEST_F(LEditWidgetTest, CyrillicIsTypedInTheCodePageAndForeignCharactersAreRefused) {
    Focus();
    // Keys of another layout: no ASCII key code, only the text.
    for (const QChar ch : QString::fromUtf8("жЁ你x")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit.get(), &press);
    }
    // The two Cyrillic letters become one byte each, 0xE6 and 0xA8. The Chinese one has no byte in
    // windows-1251, so the key types nothing, whereas pasting it gives a question mark.
    EXPECT_EQ(Text(), "\xE6\xA8x");
}

TEST_F(LEditWidgetTest, DeleteAndBackspaceKeys) {
    Focus();
    QTest::keyClicks(edit.get(), "abcd");
    // Two steps left from the end put the caret between b and c: Delete takes c, Backspace then
    // takes b.
    QTest::keyClick(edit.get(), Qt::Key_Left);
    QTest::keyClick(edit.get(), Qt::Key_Left);
    QTest::keyClick(edit.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(), "abd");
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), "ad");
}

TEST_F(LEditWidgetTest, ShiftKeysSelect) {
    Focus();
    SetText("Hello world\nsecond");
    QTest::keyClick(edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit->GetSelText(), "He");
    // With Ctrl the caret goes to the start of the next word, position 6, so the space is selected
    // too.
    QTest::keyClick(edit.get(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(edit->GetSelText(), "Hello ");
    // Column 6 of the line below is the end of second, which has six letters, so everything is
    // selected.
    QTest::keyClick(edit.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(edit->GetSelText(), "Hello world\nsecond");
    QTest::keyClick(edit.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), QString("Hello world\nsecond"));
}

TEST_F(LEditWidgetTest, MouseDragSelects) {
    SetText("abcdef\nghijkl");
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Cell(1, 0));
    // The event is built by hand to state that the left button is held down during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(Cell(3, 1)),
                     View()->mapToGlobal(QPointF(Cell(3, 1))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Cell(3, 1));
    EXPECT_EQ(edit->GetSelText(), "bcdef\nghi");
    // Shift keeps the fixed end of the selection at 1 and moves the other end to 0, which leaves
    // only the a.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Cell(0, 0));
    EXPECT_EQ(edit->GetSelText(), "a");
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(LEditWidgetTest, AClickInTheRightHalfOfACellPlacesTheCaretAfterIt) {
    edit->SetLineNum(false);
    SetText("abcdef");
    // The left edge of column 2; one pixel to either side of that cell's middle decides between
    // caret 2 and caret 3.
    const int x = edit->ScreenBegin() + 2 * CellWidth();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x + CellWidth() / 2 - 1, CellHeight() / 2));
    EXPECT_EQ(edit->GetCaret(), 2);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x + CellWidth() / 2 + 1, CellHeight() / 2));
    EXPECT_EQ(edit->GetCaret(), 3);
}

TEST_F(LEditWidgetTest, DoubleClickSelectsAWord) {
    SetText("one two.three");
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, Cell(5, 0));
    EXPECT_EQ(edit->GetSelText(), "two");
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, Cell(30, 0));
    EXPECT_EQ(edit->GetSelText(), "three");
}

TEST_F(LEditWidgetTest, UndoAndRedoRuns) {
    Focus();
    QTest::keyClicks(edit.get(), "abc");
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), "a");
    // The three typed letters are one undo step and the two backspaces another, so two calls lead
    // back to the empty text.
    edit->Undo();
    EXPECT_EQ(Text(), "abc");
    edit->Undo();
    EXPECT_EQ(Text(), "");
    edit->Redo();
    EXPECT_EQ(Text(), "abc");
    edit->Redo();
    EXPECT_EQ(Text(), "a");
    // Left then Right splits a typing run.
    QTest::keyClicks(edit.get(), "xy");
    QTest::keyClick(edit.get(), Qt::Key_Left);
    QTest::keyClick(edit.get(), Qt::Key_Right);
    QTest::keyClicks(edit.get(), "z");
    // Only the z goes: moving the caret away and back ended the run that xy belonged to, though
    // the caret is where it was.
    edit->Undo();
    EXPECT_EQ(Text(), "axy");
}

TEST_F(LEditWidgetTest, OverwriteModeByTheInsertKey) {
    Focus();
    SetText("xyz");
    int changes = 0;
    edit->OnReplaceModeChange = [&] { ++changes; };
    QTest::keyClick(edit.get(), Qt::Key_Insert);
    QTest::keyClicks(edit.get(), "AB");
    EXPECT_EQ(Text(), "ABz");
    // One call for the switch of mode, none for the letters typed over.
    EXPECT_EQ(changes, 1);
}

struct WrapCase {
    const char* text;
    int cols;
    std::vector<std::string> rows;
};

class LEditWrapTest : public LEditWidgetTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LEditWrapTest, RowsOnTheScreen) {
    edit->SetLineNum(false);
    SetColumns(GetParam().cols);
    SetText(GetParam().text);
    for (size_t row = 0; row < GetParam().rows.size(); ++row)
        EXPECT_EQ(RowText(static_cast<int>(row)), GetParam().rows[row]) << "row " << row;
    // The row below the expected ones must be blank, or the text took more rows than it should.
    EXPECT_EQ(RowText(static_cast<int>(GetParam().rows.size())), "");
}

// At 8 columns aaaa bbbb, 9 characters, does not fit and breaks at the space; at 10 it does. A
// word with no space is cut at the width, 25 letters into 10, 10 and 5. The tab at column 6 fills
// up to column 8.
INSTANTIATE_TEST_SUITE_P(Cases, LEditWrapTest,
                         ::testing::Values(WrapCase{"aaaa bbbb cccc", 8, {"aaaa", "bbbb", "cccc"}},
                                           WrapCase{"aaaa bbbb cccc", 10, {"aaaa bbbb", "cccc"}},
                                           WrapCase{"wwwwwwwwwwwwwwwwwwwwwwwww",
                                                    10,
                                                    {"wwwwwwwwww", "wwwwwwwwww", "wwwww"}},
                                           WrapCase{"abcdef\tg", 10, {"abcdef  g"}}));

TEST_F(LEditWidgetTest, EndOnAWrappedRowDrawsTheCaretAtThatRowsEnd) {
    Focus();
    edit->SetLineNum(false);
    SetColumns(8);
    SetText("aaaa bbbb cccc");
    QTest::keyClick(edit.get(), Qt::Key_End);
    // Position 5 is both the end of the first row and the start of the second. The caret position
    // alone cannot tell which, so the grid's cursor is checked as well.
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_EQ(edit->Grid().CursorY(), 0);
    EXPECT_EQ(edit->Grid().CursorX(), 5);
}

TEST_F(LEditWidgetTest, LineNumbersArePaintedOncePerLine) {
    // At 8 columns the first line takes rows 0 to 2, and x stands on row 3.
    SetColumns(8);
    SetText("aaaa bbbb cccc\nx");
    edit->Repaint();
    const QImage image = edit->viewport()->grab().toImage();
    const int field = edit->Grid().LeftField();
    ASSERT_GT(field, 0);
    // Looks for a dark pixel in the row's part of the left field; the field's width keeps the text
    // itself out of the search.
    auto hasInk = [&](int row) {
        for (int y = row * CellHeight(); y < (row + 1) * CellHeight(); ++y)
            for (int x = 0; x < field; ++x)
                if (image.pixelColor(x, y).lightness() < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(0));  // 1
    EXPECT_FALSE(hasInk(1)); // continuation rows
    EXPECT_FALSE(hasInk(2));
    EXPECT_TRUE(hasInk(3)); // 2
    EXPECT_FALSE(hasInk(4));
    // RowLine counts lines from 0, so the line painted as 2 is 1 here.
    EXPECT_EQ(edit->RowLine(3), 1);
}

TEST_F(LEditWidgetTest, TypingRepaintsOnlyTheChangedRun) {
    Focus();
    SetText(Lines(30));
    edit->SetSelStart(edit->Position(3, 2));
    // Paints still pending from SetText must be done before the counter is read, or they would be
    // counted as the key's.
    QApplication::processEvents();
    const int fullPaints = edit->Statistics().fullPaints;
    QTest::keyClick(edit.get(), Qt::Key_X);
    EXPECT_EQ(edit->Statistics().fullPaints, fullPaints);
    const QRect changed = edit->Statistics().lastRefreshRegion.boundingRect();
    EXPECT_EQ(changed.top(), 3 * CellHeight());
    EXPECT_EQ(changed.height(), CellHeight());
    // Cells left of the typed letter are unchanged, so the repainted area may not begin before
    // column 2.
    EXPECT_GE(changed.left(), edit->ScreenBegin() + 2 * CellWidth());
    // The pixels on the screen are what a full paint gives.
    const QImage incremental = OnScreen();
    edit->Repaint();
    EXPECT_EQ(incremental, OnScreen());
}

TEST_F(LEditWidgetTest, IncrementalPaintMatchesAFullPaint) {
    Focus();
    SetText(Lines(40));
    edit->SetSelStart(edit->Position(2, 1));
    QTest::keyClicks(edit.get(), "typed text");
    QTest::keyClick(edit.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    // What the screen shows now, against a full paint.
    const QImage before = OnScreen();
    edit->Repaint();
    const QImage after = OnScreen();
    if (before != after) {
        before.save(QStringLiteral(ZIMRA_TEST_OUTPUT_DIR "/incremental.png"));
        after.save(QStringLiteral(ZIMRA_TEST_OUTPUT_DIR "/full.png"));
    }
    EXPECT_EQ(before, after);
}

// After every kind of change the pixels on the screen equal a full paint.
TEST_F(LEditWidgetTest, IncrementalPaintMatchesAFullPaintAfterEveryOperation) {
    Focus();
    for (int attr = 1; attr < 3; ++attr)
        edit->SetColors(attr, 0x0000FF * attr);
    edit->SetAttr(2, editor::StyleWavyUnderline);
    SetText(Lines(60) + "\tTabbed\tline with a tail that is long enough to wrap around\n");
    std::mt19937 rng(5);
    const Qt::Key keys[] = {Qt::Key_Down,   Qt::Key_Up,    Qt::Key_PageDown, Qt::Key_End,
                            Qt::Key_Home,   Qt::Key_Tab,   Qt::Key_Return,   Qt::Key_Backspace,
                            Qt::Key_Delete, Qt::Key_Right, Qt::Key_Left,     Qt::Key_PageUp};
    for (int round = 0; round < 40; ++round) {
        const Qt::Key key = keys[rng() % std::size(keys)];
        const Qt::KeyboardModifiers shift = rng() % 3 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        switch (rng() % 5) {
        case 0:
            QTest::keyClicks(edit.get(), "ab c");
            break;
        case 1:
            QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier,
                              Cell(static_cast<int>(rng() % 30), static_cast<int>(rng() % 15)));
            break;
        case 2:
            if (round == 20)
                edit->SetWordWrap(false);
            QTest::keyClick(edit.get(), key, shift);
            break;
        default:
            QTest::keyClick(edit.get(), key, shift);
        }
        const QImage incremental = OnScreen();
        // The full paint also gives the next round a correct start, so a difference belongs to the
        // round that reports it.
        edit->Repaint();
        ASSERT_EQ(incremental, OnScreen()) << "round " << round;
    }
}

TEST_F(LEditWidgetTest, AutoScrollWhileSelectingBelowTheWindow) {
    SetText(Lines(300));
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Cell(1, 1));
    // 30 pixels below the viewport: with the button held there, the view has to scroll without
    // further mouse events while qWait runs the loop.
    const QPointF below(Cell(1, 0).x(), View()->height() + 30);
    QMouseEvent move(QEvent::MouseMove, below, View()->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    QTest::qWait(300);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, below.toPoint());
    EXPECT_GT(edit->TopLine(), 0);
    // The fixed end stays at the pressed cell although that line may have left the view.
    EXPECT_EQ(edit->GetSelStart(), edit->Position(1, 1));
    EXPECT_GT(edit->GetCaretPos().y, edit->TopLine());
    const int top = edit->TopLine();
    QTest::qWait(50);
    EXPECT_EQ(edit->TopLine(), top); // released: no more scrolling
}

TEST_F(LEditWidgetTest, TabIsTypedInsteadOfMovingTheFocus) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // A second field that can take the focus; without it, a Tab that moved the focus would have
    // nowhere to go.
    auto* other = new QLineEdit;
    auto* inWindow = new TLEdit;
    layout->addWidget(inWindow);
    layout->addWidget(other);
    Show(&window);
    inWindow->setFocus();
    QApplication::processEvents();
    QTest::keyClick(inWindow, Qt::Key_Tab);
    EXPECT_EQ(inWindow->Text(), "\t");
    EXPECT_TRUE(inWindow->hasFocus());
}

TEST_F(LEditWidgetTest, EditorKeysWinOverMenuShortcutsButOthersDoNot) {
    QMainWindow window;
    auto* inWindow = new TLEdit;
    window.setCentralWidget(inWindow);
    int copies = 0;
    int saves = 0;
    // Qt first offers a shortcut key to the focused widget as a ShortcutOverride event. The editor
    // claims Ctrl+C, so the action stays untriggered, and lets Ctrl+S through to the window.
    QAction* copy = window.addAction("copy");
    copy->setShortcut(QKeySequence("Ctrl+C"));
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    QAction* save = window.addAction("save");
    save->setShortcut(QKeySequence("Ctrl+S"));
    QObject::connect(save, &QAction::triggered, [&] { ++saves; });
    Show(&window);
    inWindow->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(inWindow, "word");
    inWindow->SelectAll();
    QTest::keyClick(inWindow, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(inWindow, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("word"));
    EXPECT_EQ(inWindow->Text(), "word");
}

TEST_F(LEditWidgetTest, ClipboardTextIsInTheCodePage) {
    SetText("\xCF\xF0\xE8\xE2\xE5\xF2\nx"); // "Привет" in windows-1251
    edit->SelectAll();
    edit->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Привет\nx"));
    QApplication::clipboard()->setText(QString::fromUtf8("Ёж€\r\n你"));
    edit->SetSelStart(0);
    edit->PasteFromClipboard();
    // The pasted line break is stored as a single line feed, the euro sign is byte 0x88, and the
    // Chinese letter becomes a question mark.
    EXPECT_EQ(Text().substr(0, 5), "\xA8\xE6\x88\n?");
}

TEST_F(LEditWidgetTest, TheScrollBarThumbWorksBeyond65535Lines) {
    SetText(Lines(70000));
    QScrollBar* bar = edit->verticalScrollBar();
    // The last line index: Lines(70000) ends with an empty line numbered 70000.
    EXPECT_EQ(bar->maximum(), 70000);
    bar->setSliderDown(true);
    bar->setSliderPosition(69000); // a thumb drag
    bar->setSliderDown(false);
    // Cut to 16 bits, 69000 would come out as 3464.
    EXPECT_EQ(edit->TopLine(), 69000);
    EXPECT_EQ(bar->value(), 69000);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(edit->TopLine(), 69001);
    EXPECT_EQ(bar->value(), 69001);
}

TEST_F(LEditWidgetTest, TheWheelScrollsThreeRowsANotch) {
    SetText(Lines(100));
    QWheelEvent wheel(QPointF(Cell(1, 1)), View()->mapToGlobal(QPointF(Cell(1, 1))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
    EXPECT_EQ(edit->TopLine(), 3);
}

TEST_F(LEditWidgetTest, ANarrowWindowIsSilverAndKeepsItsGrid) {
    SetText("abc");
    const int cols = edit->Grid().Cols();
    // Leaves 20 pixels beside the left field, too few for the columns, so the grid keeps its old
    // count and plain silver is expected instead of text.
    edit->resize(edit->width() - View()->width() + edit->Grid().LeftField() + 20, edit->height());
    QApplication::processEvents();
    edit->Repaint();
    EXPECT_EQ(edit->Grid().Cols(), cols);
    const QImage image = View()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(LEditWidgetTest, FocusStartsAndStopsTheBlinking) {
    Focus();
    EXPECT_TRUE(edit->CursorBlinking());
    QLineEdit other;
    Show(&other);
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_FALSE(edit->CursorBlinking());
}

// Colours text between < and > (attribute 1) and underlines words that
// hold "zz" (attribute 2), as a highlighter subclass does.
class ColouringEdit : public TLEdit {
public:
    ColouringEdit() {
        SetColors(1, 0xFF0000);
        SetColors(2, 0x0000C0);
        SetAttr(2, editor::StyleWavyUnderline);
    }

protected:
    // The four hooks colour the whole text again, whatever range was changed.
    void HL_Build() override { Colour(); }
    bool HL_Insert(int, int) override {
        Colour();
        return true;
    }
    bool HL_Delete(int, int) override {
        Colour();
        return true;
    }
    bool HL_Replace(int, int) override {
        Colour();
        return true;
    }

private:
    // Two passes, in this order: the first writes an attribute for each character, the second then
    // puts 2 over the words with zz, also within a tag.
    void Colour() {
        unsigned char* attr = Buffer().AttrData();
        const char* text = GetText();
        bool inTag = false;
        for (int i = 0; i < GetTextSize(); ++i) {
            if (text[i] == '<')
                inTag = true;
            // The attribute is set between the two tests, so both brackets count as part of the
            // tag.
            attr[i] = inTag ? 1 : 0;
            if (text[i] == '>')
                inTag = false;
        }
        // strstr needs the text to end in a zero byte. Each search goes on 2 characters after the
        // last hit, so the loop moves forward.
        for (const char* z = std::strstr(text, "zz"); z; z = std::strstr(z + 2, "zz")) {
            int a = static_cast<int>(z - text);
            int b = a;
            while (a > 0 && text[a - 1] != ' ')
                --a;
            // b stops one past the word's last letter: in mizzpelled, with zz at offset 2, a goes
            // back 2 and b forward 8.
            while (b < GetTextSize() && text[b] != ' ' && text[b] != '\n')
                ++b;
            for (int i = a; i < b; ++i)
                attr[i] = 2;
        }
    }
};

// Renders a sample to a PNG under the build folder for a person to look at.
TEST_F(LEditWidgetTest, RendersASampleToAPicture) {
    edit = std::make_unique<ColouringEdit>();
    edit->SetEditorFont("Fixedsys", 14);
    edit->resize(520, 260);
    Show(edit.get());
    Focus();
    SetText("Zimra editor <b>sample</b> with a mizzpelled word\n"
            "\tTabbed line; a long line that wraps over the right edge of the window "
            "several times, to show wrapped rows.\n"
            "\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0: \xFD\xF2\xEE \xF2\xE5\xEA\xF1\xF2\n"
            "selected text here\nlast line");
    edit->SetSelStart(edit->Position(3, 0));
    edit->SetSelLength(8);
    QApplication::processEvents();
    const QImage image = edit->screen()->grabWindow(edit->winId()).toImage();
    const QString path = QStringLiteral(ZIMRA_TEST_OUTPUT_DIR "/editor-widget.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(image.size(), edit->size());
}

} // namespace

namespace {

TEST_F(LEditWidgetTest, ShiftTabTypesATabAndCtrlTabIsLeftToTheWindow) {
    Focus();
    // Qt reports Shift+Tab as Key_Backtab, so it needs handling apart from Key_Tab.
    QTest::keyClick(edit.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Text(), "\t");
    QTest::keyClick(edit.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Text(), "\t");
}

// The screen control's own behaviour, without the editor.
TEST(FScreenWidgetTest, DefaultOperationsWriteCellsAndMoveTheCursor) {
    // Without an editor on top, typed letters go straight into the cells of row 0 and Return only
    // moves the cursor to the start of row 1.
    TFCustomScreen screen;
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QApplication::setActiveWindow(&screen);
    screen.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(screen.Grid().Ready());
    QTest::keyClicks(&screen, "ab");
    EXPECT_EQ(screen.Grid().Chars()[0], 'a');
    EXPECT_EQ(screen.Grid().Chars()[1], 'b');
    EXPECT_EQ(screen.Grid().CursorX(), 2);
    QTest::keyClick(&screen, Qt::Key_Return);
    EXPECT_EQ(screen.Grid().CursorX(), 0);
    EXPECT_EQ(screen.Grid().CursorY(), 1);
    QTest::keyClick(&screen, Qt::Key_Right);
    QTest::keyClick(&screen, Qt::Key_Down);
    EXPECT_EQ(screen.Grid().CursorX(), 1);
    EXPECT_EQ(screen.Grid().CursorY(), 2);
    // The click goes half a cell and one pixel past the start of column 3; no left field is added,
    // as the cells here begin at pixel 0.
    const int width = screen.Grid().CharWidth();
    QTest::mouseClick(screen.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(3 * width + width / 2 + 1, screen.Grid().CharHeight() / 2));
    EXPECT_EQ(screen.Grid().CursorX(), 4); // the right half counts for the next cell
    EXPECT_EQ(screen.Grid().CursorY(), 0);
    EXPECT_TRUE(screen.CursorBlinking());
}

} // namespace
