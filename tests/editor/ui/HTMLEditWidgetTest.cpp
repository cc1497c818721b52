/*
 * Drives the HTML editor with real events and looks at its misspelling marks, its text and its
 * pixels. The fixture gives the editor a scratch program folder with a small word list; the list
 * is loaded on another thread, and the notifier's VocabularyLoaded signal makes the editor rebuild
 * its highlighting. Tests that need marks therefore wait for them while events run, instead of
 * checking straight after SetText. The last tests cover the load itself: that it ends without the
 * window's thread, and that a failure is reported there.
 */
#include "editor/ui/HTMLEdit.h"

#include "common/Config.h"
#include "editor/Vocabulary.h"
#include "editor/ui/VocabularyNotifier.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using editor::html::Misspelt;

// The same misspelt word stands once in plain text and once inside a tag, because the two are
// drawn differently.
const char Page[] = "<HTML><BODY BGCOLOR=\"#FFFFFF\">\n"
                    "<!-- the front page -->\n"
                    "<P ALIGN=CENTER>Welcome to our gardn.</P>\n"
                    "<IMG SRC=\"tree.gif\" ALT=\"A gardn tree\">\n"
                    "<SCRIPT>if (a < b) go();</SCRIPT>\n"
                    "</BODY></HTML>\n";

const char Vocabulary[] =
    "a\r\nbody\r\nbgcolor\r\ncenter\r\nalign\r\nalt\r\ngarden\r\ngif\r\ngo\r\n"
    "html\r\nif\r\nimg\r\nour\r\np\r\npage\r\nscript\r\nsrc\r\nthe\r\n"
    "to\r\nfront\r\ntree\r\nwelcome\r\nb\r\nffffff\r\n"
    "chars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";

// An HTML editor on a program folder of its own with a small Voc.dat, the
// vocabulary notices wired as the window wires them.
class HTMLEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One test turns HL off and does not put it back, so the settings are reset before each
        // test.
        for (const char* key : {"HL", "Orfo", "ColorTags", "ColorBackground"})
            SetConfig(key, "");
        // The tag database is loaded while the program folder is still the one with the binaries;
        // after that the folder moves to the scratch one, where Voc.dat has already been written.
        SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
        LoadTagDatabase();
        folder.Write("Voc.dat", Vocabulary);
        SetProgramDir(folder.ProgramPath());
        notifier = std::make_unique<TVocabularyNotifier>();
        notifier->ShowError = [this](const LString& text) {
            errors.push_back(text.ToStdString());
            errorOnGuiThread = QThread::currentThread() == qApp->thread();
        };
        edit = std::make_unique<THTMLEdit>();
        // With the editor as context object, Qt drops the connection when the editor goes and runs
        // the handler on the editor's thread.
        QObject::connect(notifier.get(), &TVocabularyNotifier::VocabularyLoaded, edit.get(),
                         [this] {
                             ++loads;
                             loadedOnGuiThread = QThread::currentThread() == qApp->thread();
                             edit->HL_Rebuild();
                         });
        edit->SetEditorFont("Fixedsys", 16);
        edit->resize(560, 170);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    }

    void TearDown() override {
        // The editor goes before the notifier it is connected to, and the program folder is set
        // back before the scratch folder member is destroyed.
        edit.reset();
        notifier.reset();
        SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
    }

    // As if loaded: a full build follows.
    void SetText(const std::string& text) {
        edit->SelectAll();
        edit->SetSelTextBuf(text);
        edit->ClearUndo();
        edit->SetSelStart(0);
        edit->HL_Rebuild();
    }

    bool Marked(int pos) const {
        // The attribute of the character at pos sits one place further on, at pos + 1. Only the
        // Misspelt bit is tested, so other bits may be set beside it.
        return static_cast<unsigned char>(edit->Attributes()[pos + 1]) & Misspelt;
    }

    // Waits for the loader's notice and the rebuild it causes.
    bool WaitForMarks(int pos) {
        // qWaitFor runs the event loop between its checks; a plain sleep would not deliver the
        // notice.
        return QTest::qWaitFor([&] { return Marked(pos); }, 5000);
    }

    QImage Pixels() const {
        // In RGB32 the alpha byte is always 255, as in the values qRgb makes, so pixels can be
        // compared with ==.
        return edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The pixel rectangle of a text cell.
    QRect Cell(int column, int row) const {
        const editor::CellGrid& grid = const_cast<THTMLEdit&>(*edit).Grid();
        return QRect(edit->ScreenBegin() + column * grid.CharWidth(), row * grid.CharHeight(),
                     grid.CharWidth(), grid.CharHeight());
    }
    static int CountColour(const QImage& image, const QRect& rect, QRgb colour) {
        int count = 0;
        // QRect's bottom and right are the last pixels inside it, hence <=: a cell 16 high at y =
        // 16 covers 16 to 31.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }

    ScratchFolder folder;
    std::unique_ptr<TVocabularyNotifier> notifier;
    std::unique_ptr<THTMLEdit> edit;
    std::vector<std::string> errors;
    int loads = 0;
    bool loadedOnGuiThread = false;
    bool errorOnGuiThread = false;
};

TEST_F(HTMLEditWidgetTest, AHighlightedPageWithAMisspeltWordIsDrawnAndSaved) {
    SetText(Page);
    const std::string text = Page;
    const int misspelt = static_cast<int>(text.find("gardn."));
    const int inTag = static_cast<int>(text.find("gardn tree"));
    ASSERT_TRUE(WaitForMarks(misspelt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 5000));
    EXPECT_TRUE(loadedOnGuiThread);
    // The mark is set inside the tag too; the pixel checks below show that it is the drawing that
    // leaves the line out.
    EXPECT_TRUE(Marked(inTag));
    EXPECT_FALSE(Marked(static_cast<int>(text.find("Welcome"))));

    const QImage image = Pixels();
    const QString file = QString(ZIMRA_TEST_OUTPUT_DIR) + "/html-highlighting.png";
    ASSERT_TRUE(image.save(file));
    std::printf("highlighted page written to %s\n", file.toLocal8Bit().constData());

    const QRgb red = qRgb(255, 0, 0);
    const QRgb tagBlue = qRgb(0, 0, 255);
    // The low byte is red: 200 * 65536 + 222 * 256 + 190 = 13164222.
    const QRgb background = qRgb(190, 222, 200); // 13164222 as 0x00BBGGRR
    const editor::TextPoint word = edit->PosToLP(misspelt);
    const editor::TextPoint tagWord = edit->PosToLP(inTag);
    // The wavy line under the word in the text, none under it in the tag.
    EXPECT_GT(CountColour(image, Cell(word.x + 1, word.y), red), 0);
    EXPECT_EQ(CountColour(image, Cell(tagWord.x + 1, tagWord.y), red), 0);
    EXPECT_EQ(CountColour(image, Cell(word.x - 3, word.y), red), 0);
    // Tag letters in the tag colour, cells on the configured background.
    EXPECT_GT(CountColour(image, Cell(1, 0), tagBlue), 0);
    EXPECT_GT(CountColour(image, Cell(word.x + 1, word.y), background), 0);
}

TEST_F(HTMLEditWidgetTest, AWordTypedLaterIsMarkedByTheTimer) {
    SetText("<P>Welcome</P>\n");
    // The vocabulary must be there first, or its loading could mark the word instead of the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return VocReady(); }, 5000));
    edit->setFocus();
    // Position 10 is just after Welcome (3 + 7), so the typed space lands at 10 and the word at 11
    // to 14; 12 is its q.
    edit->SetSelStart(10);
    QTest::keyClicks(edit.get(), " xqzt");
    EXPECT_FALSE(Marked(12));
    // Marked by the 1.5-second pass, without any other event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Marked(12); }, 3000));
}

TEST_F(HTMLEditWidgetTest, ARightClickOffersTheMisspeltWord) {
    SetText("our gardn\n");
    ASSERT_TRUE(WaitForMarks(4));
    // The word is shared by all THTMLEdit objects, so it is emptied to keep an earlier value from
    // passing the checks.
    THTMLEdit::WordToAdd() = "";
    int presses = 0;
    edit->OnMouseDown = [&](Qt::MouseButton button, int, int) {
        presses += button == Qt::RightButton;
        // The word is known when the window's handler runs.
        EXPECT_EQ(THTMLEdit::WordToAdd(), "gardn");
    };
    const QRect cell = Cell(6, 0);
    QTest::mousePress(edit->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(edit->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(THTMLEdit::WordToAdd(), "gardn");
}

TEST_F(HTMLEditWidgetTest, CtrlMinusWrapsTheSelectionInAngleBrackets) {
    SetText("say B here");
    edit->setFocus();
    edit->SetSelStart(4);
    edit->SetSelLength(1);
    QTest::keyClick(edit.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "say <B> here");
    EXPECT_EQ(edit->GetSelText(), "B");
    // B is still selected, so the second key wraps the same letter, now inside the brackets of the
    // first.
    QTest::keyClick(edit.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "say <</B>> here");
}

TEST_F(HTMLEditWidgetTest, WithoutColouringThePageIsBlackOnWhite) {
    SetConfigBool("HL", false);
    edit->HL_Rebuild();
    SetText(Page);
    const QImage image = Pixels();
    EXPECT_EQ(CountColour(image, Cell(1, 0), qRgb(0, 0, 255)), 0);
    EXPECT_GT(CountColour(image, Cell(1, 0), qRgb(255, 255, 255)), 0);
}

// The loader never waits for the GUI thread: it ends while the GUI thread
// is busy, and its notice arrives with the next events.
TEST_F(HTMLEditWidgetTest, TheLoadNeverWaitsForTheWindow) {
    SetText("our gardn\n");
    notifier.reset();
    notifier = std::make_unique<TVocabularyNotifier>();
    bool loaded = false;
    QObject::connect(notifier.get(), &TVocabularyNotifier::VocabularyLoaded,
                     [&] { loaded = true; });
    EXPECT_FALSE(VocReady());
    // Blocks this thread without running events. A loader that waited for the window would hang
    // here, and the notice cannot arrive before the qWaitFor below.
    VocJoinLoader();
    EXPECT_TRUE(VocReady());
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 2000));
}

TEST_F(HTMLEditWidgetTest, AFailedLoadIsShownOnTheGuiThread) {
    ASSERT_TRUE(platform::DeleteFile(folder.ProgramPath("Voc.dat")));
    ASSERT_TRUE(platform::CreateFolder(folder.ProgramPath("Voc.dat"))); // opens, cannot be read
    SetText("our gardn\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_TRUE(errorOnGuiThread);
    EXPECT_NE(errors[0].find("Voc.dat"), std::string::npos) << errors[0];
    EXPECT_FALSE(Marked(4));
    // Later passes try again; the same failure is not shown again.
    VocJoinLoader();
    EXPECT_FALSE(VocReady());
    VocJoinLoader();
    // Gives a second notice, if there were one, time to arrive before the errors are counted.
    QTest::qWait(50);
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
