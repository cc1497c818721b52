/*
 * Drives a shown ProvisionalWindow with simulated key presses and close events, then checks the
 * files on disk, the open tabs and the editor's modified flag. The fixture replaces the window's
 * two message hooks with lambdas that record what was shown or asked and reply from a member, so
 * no test waits for a person. Tests write a file to the scratch folder, open it by path and type
 * at its start. One test puts a file layer with failing writes under the save.
 */
#include "app/ProvisionalWindow.h"

#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LEdit.h"
#include "platform/FileOps.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

class ProvisionalWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.ShowError = [this](const QString& text) { errors << text; };
        window.AskSaveChanges = [this](const QString& path) {
            asked << path;
            return answer;
        };
        // A widget gets the keyboard focus only while its window is active, so the window is
        // exposed and activated before a test types.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    LString Path(const char* name) const { return temp.ProgramPath(name); }

    // A failed assertion here leaves just this helper, and the calling test goes on. After
    // opening, the caret is at the start, so "new " typed into "one" gives "new one".
    void TypeAndSave(const char* text) {
        TLEdit* editor = window.CurrentEditor();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    }

    // Members are destroyed in reverse order, so the folder outlives the window that opened files
    // in it.
    ScratchFolder temp;
    ProvisionalWindow window;
    QStringList errors;
    QStringList asked;
    int answer = QMessageBox::Cancel;
};

TEST_F(ProvisionalWindowTest, CtrlSSavesKeepingTheFilesLineEnds) {
    temp.Write("pc.txt", "one\r\ntwo\r\n");
    temp.Write("unix.txt", "one\ntwo\n");
    ASSERT_TRUE(window.OpenFile(Path("pc.txt")));
    TypeAndSave("new ");
    EXPECT_EQ(temp.Read("pc.txt"), "new one\r\ntwo\r\n");
    // The backup holds the bytes from before the save.
    EXPECT_EQ(temp.Read("pc.txt.bak"), "one\r\ntwo\r\n");
    EXPECT_FALSE(window.CurrentEditor()->GetModified());

    ASSERT_TRUE(window.OpenFile(Path("unix.txt")));
    EXPECT_EQ(window.TabCount(), 2);
    TypeAndSave("new ");
    EXPECT_EQ(temp.Read("unix.txt"), "new one\ntwo\n");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ProvisionalWindowTest, AMissingFileOpensEmptyAndIsCreatedBySaving) {
    ASSERT_TRUE(window.OpenFile(Path("new.txt")));
    EXPECT_EQ(window.CurrentEditor()->GetTextSize(), 0);
    TypeAndSave("text");
    EXPECT_EQ(temp.Read("new.txt"), "text");
}

TEST_F(ProvisionalWindowTest, AFileThatCannotBeReadIsReportedWithItsPath) {
    // Writing the inner file makes "folder" a directory: the path exists but has no text to read,
    // so it is refused, while a missing path opens empty.
    temp.Write("folder/inner.txt", "x");
    EXPECT_FALSE(window.OpenFile(Path("folder")));
    EXPECT_EQ(window.TabCount(), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("folder"));
}

// Fails every write of the file system.
class FailingWrites : public platform::FileOps {
public:
    ssize_t Write(int, const void*, size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

TEST_F(ProvisionalWindowTest, AFailedSaveReportsThePathAndKeepsTheOldFile) {
    temp.Write("doc.txt", "old");
    ASSERT_TRUE(window.OpenFile(Path("doc.txt")));
    {
        // The block restores the normal file operations before the checks read the disk; the
        // scope, declared last, ends before the object it refers to.
        FailingWrites failing;
        platform::ScopedFileOps scope(failing);
        TypeAndSave("new ");
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("doc.txt"));
    EXPECT_EQ(temp.Read("doc.txt"), "old");
    EXPECT_TRUE(window.CurrentEditor()->GetModified());
}

TEST_F(ProvisionalWindowTest, ClosingAsksAboutUnsavedChanges) {
    temp.Write("doc.txt", "old");
    ASSERT_TRUE(window.OpenFile(Path("doc.txt")));
    window.CurrentEditor()->setFocus();
    QTest::keyClicks(window.CurrentEditor(), "x");
    // A close event starts out accepted, so finding it not accepted shows that the window refused
    // to close.
    QCloseEvent cancelled;
    answer = QMessageBox::Cancel;
    QApplication::sendEvent(&window, &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(asked.size(), 1);
    answer = QMessageBox::Yes;
    QCloseEvent saving;
    QApplication::sendEvent(&window, &saving);
    EXPECT_TRUE(saving.isAccepted());
    EXPECT_EQ(temp.Read("doc.txt"), "xold");
}

TEST_F(ProvisionalWindowTest, RendersToAPicture) {
    temp.Write("page.html", "<html>\r\n<body>\r\n\t<p>Hello</p>\r\n</body>\r\n</html>\r\n");
    ASSERT_TRUE(window.OpenFile(Path("page.html")));
    window.resize(640, 360);
    QApplication::processEvents();
    ASSERT_TRUE(
        window.grab().save(QStringLiteral(ZIMRA_TEST_OUTPUT_DIR "/provisional-window.png")));
}

TEST_F(ProvisionalWindowTest, PagesAndMacroSourcesOpenInTheHtmlEditor) {
    struct Case {
        const char* name;
        bool html;
    };
    for (const Case c : {Case{"page.html", true}, Case{"OLD.HTM", true}, Case{"index.php", true},
                         Case{"site.zmt", true}, Case{"lib.RM", true}, Case{"notes.txt", false},
                         Case{"style.css", false}, Case{"noextension", false}}) {
        temp.Write(c.name, "<p>text</p>");
        ASSERT_TRUE(window.OpenFile(Path(c.name)));
        EXPECT_EQ(qobject_cast<THTMLEdit*>(window.CurrentEditor()) != nullptr, c.html) << c.name;
    }
    auto* html = qobject_cast<THTMLEdit*>(window.Editor(0));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(editor::html::ClassOf(static_cast<unsigned char>(html->Attributes()[1])),
              editor::html::TagClass);
    // Editors are numbered in the order of opening: five HTML cases take 0 to 4, so 5 is
    // notes.txt. Index 1 is the letter p of the tag, which the plain editor leaves unmarked.
    auto* plain = window.Editor(5);
    EXPECT_EQ(static_cast<unsigned char>(plain->Attributes()[1]), 0);
}

} // namespace
