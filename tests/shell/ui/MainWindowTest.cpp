/*
 * Runs a real main window on scratch copies of the program folder and a site, and checks
 * documents, saving, projects, makes and window state through keys, menu actions and direct calls.
 * TestUi stands between the window and the user: it records boxes and questions and gives answers
 * that a test sets beforehand. Modal dialogs that TestUi does not replace block their caller, so a
 * timer that answers them must be started before the call that opens them. Configuration, current
 * folder, engine and ui are shared by the whole process, which is why SetUp installs them in order
 * and TearDown releases them.
 */
#include "shell/MainWindow.h"

#include "app/HeadlessSetup.h"
#include "base/CodePage.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "engine/FlushTimer.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileOps.h"
#include "project/CurrentProject.h"
#include "project/DocumentRules.h"
#include "project/EngineProjectAccess.h"
#include "shell/CompileDialog.h"
#include "shell/QtUiHost.h"
#include "shell/SingleInstance.h"
#include "shell/documents/MText.h"
#include "tests/shell/ui/ProgramFiles.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The desktop interface with its boxes and dialogs answered by the test.
class TestUi : public QtUiHost {
public:
    struct Shown {
        BoxKind kind;
        std::string text;
    };
    std::vector<Shown> boxes;
    std::vector<std::string> questions;
    // Answer to AskYesNo. It starts as no, so an overwrite, a reload or a stop takes place after a
    // test has asked for it.
    bool yes = false;
    int threeWay = MessageBoxFlags::IdCancel;
    // An empty name stands for a cancelled dialog.
    LString saveAnswer;
    std::vector<SaveFileRequest> saveRequests;
    std::vector<QUrl> opened;

    void ShowMessage(BoxKind kind, const LString& text) override {
        boxes.push_back({kind, text.ToStdString()});
    }
    bool AskYesNo(const LString& text, bool) override {
        questions.push_back(text.ToStdString());
        return yes;
    }
    int MessageBox(const LString& text, const LString&, unsigned flags) override {
        questions.push_back(text.ToStdString());
        // The low four bits of the flags hold the set of buttons. A Yes/No/Cancel box gets the
        // answer the test chose; another box gets its default button, as if the user had pressed
        // Enter.
        return (flags & 0xF) == MessageBoxFlags::YesNoCancel
                   ? threeWay
                   : MessageBoxFlags::DefaultButton(flags);
    }
    LString ChooseSaveFile(const SaveFileRequest& request) override {
        saveRequests.push_back(request);
        return saveAnswer;
    }
    std::vector<std::string> openTitles;
    LString openAnswer;
    LString ChooseFileToOpen(const LString& filter, int, const LString&, const LString&,
                             const LString& title) override {
        // One filter is added per dialog, so an empty list proves that no open dialog was asked
        // for.
        openTitles.push_back(filter.ToStdString());
        return openAnswer;
    }
    // Reports success without starting a desktop program; the test looks at the recorded address
    // instead.
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

// A program folder made from the built distribution (without the large
// vocabulary), the site in a scratch folder, and a shown main window.
class MainWindowTest : public ::testing::Test {
protected:
    // The old folders are remembered first because both are process-wide and TearDown puts them
    // back. The program folder must be filled and set before its files are loaded, and the ui is
    // registered before the engine and the window start, so that a message from either goes to the
    // recorder.
    void SetUp() override {
        savedDir = ProgramDir();
        savedFolder = platform::CurrentFolder();
        CopyProgramFiles(program.Native());
        SetProgramDir(program.ProgramPath());
        ASSERT_TRUE(LoadProgramFiles());
        LoadTagDatabase();
        SetUi(&ui);
        Engine::Initialize();
        Engine::InstallTableFiles();
        InstallEngineProjectAccess();
        // Default folder and current folder are both the scratch site, so files named without a
        // folder, such as the table file T.^, land there and not beside the test program.
        TProject::SetDefaultFolder(site.ProgramPath());
        platform::SetCurrentFolder(site.ProgramPath());
        window = std::make_unique<TFormMain>();
        ui.SetMainWindow(window.get());
        window->resize(800, 600);
        window->show();
        // The tests send keys and ask for visible widgets and geometry, which needs a window that
        // is really on the screen and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        // With No, documents that a test left modified are discarded. The initial Cancel would
        // stop the project from closing.
        ui.threeWay = MessageBoxFlags::IdNo;
        window->CloseProject();
        // The ui drops its pointer before the window is destroyed. Likewise SetUi(nullptr) comes
        // before the fixture's own ui member goes away.
        ui.SetMainWindow(nullptr);
        window.reset();
        CloseCurrentProject();
        Engine::SetTableStore(nullptr);
        SetUi(nullptr);
        TProject::SetDefaultFolder(LString());
        SetProgramDir(savedDir);
        platform::SetCurrentFolder(savedFolder);
    }

    LString Path(const std::string& name) const { return site.ProgramPath(name); }
    MText* Open(const std::string& name) { return window->OpenDocument(Path(name)); }
    // Text goes in at the caret, which is at the start of a freshly opened document: typing "new "
    // into "old" gives "new old".
    void Type(MText* document, const QString& text) {
        document->Editor->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(document->Editor, QString(c));
                continue;
            }
            // QTest types only ASCII; a letter of another script comes as the
            // key event a keyboard layout gives.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(document->Editor, &press);
            QApplication::sendEvent(document->Editor, &release);
        }
    }
    // Call this before writing a changed page into the site. Existing files are overwritten, so
    // the example's version would replace the test's.
    void CopyExampleSite() {
        fs::copy(fs::path(ZIMRA_SOURCE_DIR) / "examples" / "site", site.Native(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Presses the compile dialog's button as soon as a run waits for it.
    void PressOkWhenDone() {
        // Make returns after its dialog has been dismissed, so this has to be called before the
        // make starts. The timer then fires inside the dialog's own event loop.
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer] {
            TFCompile* dialog = window->CompileDialog();
            // The button reads "Ok" once the run has ended. Text and weight of the label are
            // copied before the press, for the test to check after Make has returned.
            if (dialog->isVisible() && dialog->ButtonText() == "Ok") {
                dialogText = dialog->LabelText();
                dialogBold = dialog->LabelIsBold();
                dialog->PressButton();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }

    // Members are destroyed in reverse order: the window goes before the ui it talks to, and the
    // two folders go after both.
    ScratchFolder program;
    ScratchFolder site;
    TestUi ui;
    std::unique_ptr<TFormMain> window;
    LString savedDir;
    LString savedFolder;
    QString dialogText;
    bool dialogBold = false;
};

TEST_F(MainWindowTest, EachFileKindOpensInItsOwnDocumentAndEditor) {
    struct Case {
        const char* name;
        DocumentKind kind;
        bool html;
    };
    for (const Case c :
         {Case{"page.html", DocumentKind::Html, true}, Case{"OLD.HTM", DocumentKind::Html, true},
          Case{"site.zmt", DocumentKind::Zimra, true}, Case{"lib.RM", DocumentKind::Module, false},
          Case{"notes.txt", DocumentKind::Text, false}, Case{"style.css", DocumentKind::Css, false},
          Case{"noextension", DocumentKind::Text, false}}) {
        // The content is the same for all seven names, so the kind can come from the name alone.
        // OLD.HTM and lib.RM show that the case of the extension does not matter, and noextension
        // falls back to plain text.
        site.Write(c.name, "<p>text</p>");
        MText* document = Open(c.name);
        ASSERT_NE(document, nullptr) << c.name;
        EXPECT_EQ(document->Kind(), c.kind) << c.name;
        EXPECT_EQ(qobject_cast<THTMLEdit*>(document->Editor) != nullptr, c.html) << c.name;
        EXPECT_EQ(window->ActiveDocument(), document);
    }
    EXPECT_EQ(window->DocumentCount(), 7);
    // The same file under another spelling is the same tab.
    EXPECT_EQ(window->OpenDocument(Path("PAGE.HTML")), window->Document(0));
    EXPECT_EQ(window->DocumentCount(), 7);
}

TEST_F(MainWindowTest, CtrlSSavesWithTheConfiguredLineEndsAndABackup) {
    site.Write("pc.txt", "one\r\ntwo\r\n");
    site.Write("unix.txt", "one\ntwo\n");
    for (const char* name : {"pc.txt", "unix.txt"}) {
        MText* document = Open(name);
        // The two files differ in their line ends, yet both must come out with the configured
        // ones. The backup keeps the bytes of the old file unchanged.
        Type(document, "new ");
        EXPECT_EQ(window->StatusPanel(2), "Modified");
        QTest::keyClick(document->Editor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(window->StatusPanel(2), "");
    }
    // SaveStyle 0, the default: CR LF, whatever the file had.
    EXPECT_EQ(site.Read("pc.txt"), "new one\r\ntwo\r\n");
    EXPECT_EQ(site.Read("pc.txt.bak"), "one\r\ntwo\r\n");
    EXPECT_EQ(site.Read("unix.txt"), "new one\r\ntwo\r\n");
    EXPECT_EQ(site.Read("unix.txt.bak"), "one\ntwo\n");
    // SaveStyle 1: LF.
    SetConfig("SaveStyle", "1");
    // The file is still open, so this returns the existing document with its caret behind "new ".
    // The "x" therefore lands there and gives "new xone", not "xnew one".
    MText* document = Open("pc.txt");
    Type(document, "x");
    QTest::keyClick(document->Editor, Qt::Key_S, Qt::ControlModifier);
    // The setting is put back as soon as the save is done, since the configuration outlives this
    // document.
    SetConfig("SaveStyle", "0");
    EXPECT_EQ(site.Read("pc.txt"), "new xone\ntwo\n");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindowTest, BinaryFilesGoToTheDesktopProgramAndAreNeverRewritten) {
    // The length is given because the bytes contain zeros, at which a string built from a plain
    // literal would end.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);
    site.Write("logo.png", png);
    // Four letters, a zero byte and four letters make 9. The zero byte alone makes this .txt file
    // count as binary.
    site.Write("looks.txt", std::string("text\0more", 9));
    window->OpenAny(Path("logo.png"));
    window->OpenAny(Path("looks.txt"));
    EXPECT_EQ(window->DocumentCount(), 0);
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(ui.opened[0].toLocalFile().toStdString(), site.Native("logo.png"));
    EXPECT_EQ(ui.opened[1].toLocalFile().toStdString(), site.Native("looks.txt"));
    // Asked for directly, the text file is refused with a reason.
    try {
        window->OpenDocument(Path("looks.txt"));
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().View().find("not text"), std::string_view::npos)
            << e.Message().c_str();
    }
    // No document is open, so the save key has nothing to store and both files must keep their
    // bytes.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(site.Read("logo.png"), png);
    EXPECT_EQ(site.Read("looks.txt"), std::string("text\0more", 9));
}

TEST_F(MainWindowTest, AFolderIsRefusedInWordsWithItsNativePath) {
    // Writing a file inside it creates a folder whose own name ends in .txt, so the extension
    // cannot give it away.
    site.Write("folder.txt/inner.txt", "x");
    try {
        window->OpenAny(Path("folder.txt"));
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        const std::string text = e.Message().ToStdString();
        EXPECT_NE(text.find(site.Native("folder.txt")), std::string::npos) << text;
        EXPECT_NE(text.find("folder, not a file"), std::string::npos) << text;
    }
    EXPECT_EQ(window->DocumentCount(), 0);
}

TEST_F(MainWindowTest, APageInKoi8IsEditedInTheProgramSetAndStoredInKoi8) {
    const std::string head =
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">\n";
    site.Write("ru.html", head + "\xF0\xD2\xC9\xD7\xC5\xD4\n"); // Привет in KOI8-R
    MText* document = Open("ru.html");
    ASSERT_NE(document, nullptr);
    // The charset named in the heading stays koi8-r in the editor; the letters alone are
    // converted. The editor holds one byte per letter in the program's set, whatever the file
    // uses.
    const LString expected = LString(head) + "\xCF\xF0\xE8\xE2\xE5\xF2\n"; // windows-1251
    EXPECT_EQ(document->Editor->Text(), expected);
    // The caret goes behind the final line break, so the typed word becomes a last line of its own
    // and the saved file ends without a line break.
    document->Editor->SetSelStart(document->Editor->GetTextSize());
    Type(document, QString::fromUtf8("Мир"));
    document->Save();
    // saved with the configured CR LF line ends
    EXPECT_EQ(site.Read("ru.html"),
              head.substr(0, head.size() - 1) + "\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n\xED\xC9\xD2");
}

TEST_F(MainWindowTest, ASaveFailingAtAnyStepKeepsTheOldFileAndTheNextSaveWorks) {
    site.Write("doc.txt", "old");
    MText* document = Open("doc.txt");
    Type(document, "new ");
    ui.yes = true; // the test puts the old file back between rounds
    int failAt = 1;
    for (;; ++failAt) {
        // Round n makes file operation n fail. If a save took five operations, rounds 1 to 5 would
        // each hit one of them, and round 6 would count five, fewer than 6, and end the loop.
        FailingFileOps failing(failAt);
        bool saved = false;
        {
            // The failing operations are in force inside this block alone, so the checks and the
            // repair below work on the real files.
            platform::ScopedFileOps scope(failing);
            try {
                document->Save();
                saved = true;
            } catch (const Exception&) {
            }
        }
        const std::string now = site.Read("doc.txt");
        // The rule under test: after any failure the file holds the whole old text or the whole
        // new text, never a part or nothing.
        EXPECT_TRUE(now == "old" || now == "new old") << failAt << ": " << now;
        // Fewer operations than failAt means that no failure was met. This save must have
        // succeeded, and every step has been tried.
        if (failing.Count() < failAt) {
            EXPECT_TRUE(saved);
            break;
        }
        if (!saved) {
            EXPECT_TRUE(document->IsModified()) << failAt;
            // Back to the old file for the next round.
            site.Write("doc.txt", "old");
        } else {
            // A failure the save could work around (a backup copied instead
            // of linked): start the next round modified again.
            site.Write("doc.txt", "old");
            // A letter typed and taken back leaves the text as it was but marks the document
            // modified.
            Type(document, "x");
            QTest::keyClick(document->Editor, Qt::Key_Backspace);
        }
        // Stops the test if the save never gets through, which would otherwise loop for ever.
        ASSERT_LT(failAt, 100);
    }
    // Proves that the loop failed at several different steps and did not end on its first rounds.
    EXPECT_GT(failAt, 3);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(site.Read("doc.txt"), "new old");
    EXPECT_EQ(site.Read("doc.txt.bak"), "old");
}

TEST_F(MainWindowTest, AFileChangedOutsideIsAskedAboutOnceAndAVanishedOneKeepsItsText) {
    site.Write("a.txt", "first");
    MText* document = Open("a.txt");
    platform::FileInfo info;
    ASSERT_TRUE(platform::Stat(Path("a.txt"), info));
    site.Write("a.txt", "second");
    // Two writes in quick succession can carry the same time. Moving it ten seconds on makes the
    // change certain to be noticed.
    platform::SetWriteTime(Path("a.txt"), platform::FileTime{info.writeTime.seconds + 10, 0});
    ui.yes = false;
    window->CheckDocumentsChanged();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("a.txt"), std::string::npos);
    // The refused change is remembered, so a second check with the same file time must not ask
    // again.
    window->CheckDocumentsChanged();
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(document->Editor->Text(), "first");

    // Another new time counts as another change and brings a second question. This time the answer
    // is yes and the text is read again.
    platform::SetWriteTime(Path("a.txt"), platform::FileTime{info.writeTime.seconds + 20, 0});
    ui.yes = true;
    window->CheckDocumentsChanged();
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(document->Editor->Text(), "second");

    // Two checks after the removal must give one warning. The text now exists in the editor alone,
    // so the document counts as modified, and saving writes the file anew.
    fs::remove(site.Native("a.txt"));
    window->CheckDocumentsChanged();
    window->CheckDocumentsChanged();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, UiHost::BoxKind::Warning);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(window->Action("MlMSaveAll")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(site.Read("a.txt"), "second");
}

TEST_F(MainWindowTest, AFileChangedOutsideIsOverwrittenOnlyAfterTheQuestion) {
    site.Write("a.txt", "mine");
    MText* document = Open("a.txt");
    Type(document, "x");
    platform::FileInfo info;
    ASSERT_TRUE(platform::Stat(Path("a.txt"), info));
    site.Write("a.txt", "theirs");
    platform::SetWriteTime(Path("a.txt"), platform::FileTime{info.writeTime.seconds + 10, 0});
    ui.yes = false;
    // The file is newer than the one that was opened, so saving asks first. On no, the other text
    // stays on disk and the document stays modified, without an error box.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find(site.Native("a.txt")), std::string::npos) << ui.questions[0];
    EXPECT_EQ(site.Read("a.txt"), "theirs");
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(ui.boxes.empty());
    // Closing does not lose the text either.
    ui.threeWay = MessageBoxFlags::IdYes;
    // Yes to saving on close leads to the same overwrite question, still answered no. The
    // exception then carries the refusal out of CloseDocument, and the tab remains.
    EXPECT_THROW(window->CloseDocument(document), ESaveCancelled);
    EXPECT_EQ(window->DocumentCount(), 1);
    ui.yes = true;
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(site.Read("a.txt"), "xmine");
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowTest, AnUntitledDocumentIsNamedBySaveAsOrDiscarded) {
    ui.saveAnswer = LString();
    // A name with a star asks for a new document of that kind. With the save dialog cancelled
    // there is no name, so the result is null and no tab is left behind.
    EXPECT_EQ(window->OpenDocument("*.htm"), nullptr);
    EXPECT_EQ(window->DocumentCount(), 0);
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].filter, "HTML files (*.htm)|*.htm");
    ui.saveAnswer = Path("new.css");
    MText* document = window->OpenDocument("*.css");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Kind(), DocumentKind::Css);
    // The file is created as soon as it is named, before anything has been typed.
    EXPECT_TRUE(site.Exists("new.css"));
    Type(document, "p {}");
    window->SaveAll();
    EXPECT_EQ(site.Read("new.css"), "p {}");
}

TEST_F(MainWindowTest, ClosingAsksAboutUnsavedChanges) {
    site.Write("doc.txt", "old");
    Type(Open("doc.txt"), "x");
    ui.threeWay = MessageBoxFlags::IdCancel;
    // The event is sent directly so that the test can read whether it was accepted. Cancel must
    // refuse it and keep the tab; Yes saves, closes the tab and accepts.
    QCloseEvent cancelled;
    QApplication::sendEvent(window.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(window->DocumentCount(), 1);
    ui.threeWay = MessageBoxFlags::IdYes;
    QCloseEvent saving;
    QApplication::sendEvent(window.get(), &saving);
    EXPECT_TRUE(saving.isAccepted());
    EXPECT_EQ(site.Read("doc.txt"), "xold");
    EXPECT_EQ(window->DocumentCount(), 0);
    // The bounds went into the configuration.
    LoadConfig();
    EXPECT_EQ(GetConfigInt("WindowWidth", 0), window->normalGeometry().width());
    EXPECT_FALSE(GetConfig("WindowState").IsEmpty());
}

TEST_F(MainWindowTest, TheResultsListGoesToItsPlacesWithAltF8AndAltF7) {
    site.Write("a.txt", "zero\none\ntwo words\n");
    window->AddResult({Path("a.txt"), 2, 4, 5, "second"});
    window->AddResult({LString(), 0, 0, 0, "no place"});
    window->AddResult({Path("a.txt"), 1, 0, 3, "first"});
    window->AddResult({Path("a.txt"), 40, 0, 3, "gone"});
    EXPECT_EQ(window->Results()->item(0)->text().toStdString(),
              site.Native("a.txt").substr(0, 0) + Path("a.txt").ToStdString() + "(2): second");
    window->GoToResult(0);
    ASSERT_EQ(window->DocumentCount(), 1);
    TLEdit* editor = window->ActiveDocument()->Editor;
    EXPECT_EQ(editor->GetSelText(), "words");
    EXPECT_GE(window->Results()->height(), 16);
    QTest::keyClick(window.get(), Qt::Key_F8, Qt::AltModifier); // no place
    QTest::keyClick(window.get(), Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(editor->GetSelText(), "one");
    QTest::keyClick(window.get(), Qt::Key_F8, Qt::AltModifier); // beyond the text
    EXPECT_EQ(editor->GetSelText(), "one");
    // The last Alt+F8 moved on to row 3 although its line does not exist. Going back one therefore
    // leads to row 2.
    QTest::keyClick(window.get(), Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(window->Results()->currentRow(), 2);
    window->ClearResults();
    EXPECT_EQ(window->ResultCount(), 0);
}

TEST_F(MainWindowTest, OpenedFilesEnterTheReopenMenuNewestFirst) {
    site.Write("a.txt", "a");
    site.Write("b.txt", "b");
    window->OpenByPath(Path("a.txt"));
    window->OpenByPath(Path("b.txt"));
    ASSERT_EQ(window->Reopen().Items().size(), 2u);
    // Entries are numbered from 1 with the newest first, so the file opened last is here. The list
    // is also in the configuration file at once, without the window being closed.
    QAction* first = window->findChild<QAction*>("Reopen1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().startsWith("&1 "));
    EXPECT_TRUE(first->text().endsWith("b.txt"));
    EXPECT_NE(program.Read("ZIMRA.cfg").find("RE1="), std::string::npos);
    // The tab is named by the name alone: the file lies in the project folder.
    EXPECT_EQ(window->Document(0)->FileName, "a.txt");
}

TEST_F(MainWindowTest, MenusAndToolBarsAreLocalisedAndLaterCommandsSayNotYet) {
    EXPECT_EQ(window->menuBar()->actions().at(0)->text(), "&File");
    EXPECT_EQ(window->Action("MlMOpenProject")->text(), "Open &project...");
    EXPECT_EQ(window->Action("MlMPMake")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    // Caption and hint are separate texts: the hint has neither the access key nor the dots.
    EXPECT_EQ(window->Action("MlMOpenProject")->toolTip(), "Open project");
    for (const char* bar : {"ToolBarFile", "ToolBarEdit", "ToolBarProject", "ToolBarFont",
                            "ToolBarInsert", "ToolBarAlign", "ToolBarTool"})
        EXPECT_NE(window->ToolBar(bar), nullptr) << bar;
    EXPECT_FALSE(window->Action("MlMPMake")->isEnabled()); // no project
    window->Action("MlMImport")->trigger();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, MesName("NotAvailableYet").ToStdString());
}

TEST_F(MainWindowTest, MakeFromTheMenuCompilesTheProjectWithItsEditorText) {
    CopyExampleSite();
    window->OpenProject(Path("site.zmp"));
    EXPECT_TRUE(window->Action("MlMPMake")->isEnabled());
    MText* about = window->OpenDocument("about.zmt");
    ASSERT_NE(about, nullptr);
    about->Editor->SetSelStart(0);
    // The test does not save this edit. Its marker must still appear in the compiled page, because
    // the make takes the text from the open editor.
    Type(about, "<!-- edited -->");
    PressOkWhenDone();
    QTest::keyClick(window.get(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(dialogText, "Done");
    EXPECT_FALSE(dialogBold);
    EXPECT_TRUE(site.Exists("SITE/index.html"));
    EXPECT_TRUE(site.Exists("SITE/img/logo.png"));
    EXPECT_NE(site.Read("SITE/about.html").find("<!-- edited -->"), std::string::npos);
    EXPECT_FALSE(window->EngineBusy());
}

TEST_F(MainWindowTest, AnEngineErrorIsShownInBoldWithItsPlaceAndSelected) {
    CopyExampleSite();
    // Replaces the example's page with one whose macro code fails on its third line.
    site.Write("news.zmt",
               "<html>\n<SCRIPT LANGUAGE=\"ZIMRA\">\n W undefined\n</SCRIPT>\n</html>\n");
    window->OpenProject(Path("site.zmp"));
    PressOkWhenDone();
    EXPECT_FALSE(window->Make(false));
    EXPECT_TRUE(dialogBold);
    EXPECT_TRUE(dialogText.contains("news.zmt")) << dialogText.toStdString();
    EXPECT_TRUE(dialogText.contains("line 3")) << dialogText.toStdString();
    ASSERT_NE(window->ActiveDocument(), nullptr);
    EXPECT_EQ(window->ActiveDocument()->FileName, "news.zmt");
    EXPECT_EQ(window->ActiveDocument()->Editor->GetCaretPos().y, 2);
}

TEST_F(MainWindowTest, AHandedOverFileIsOpenedByTheRunningCopy) {
    // Set before Listen, so that the meeting point lies in the scratch folder and the test keeps
    // clear of a copy running on the desktop.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(program.Native()));
    site.Write("page.html", "<p>x</p>");
    SingleInstance instance;
    ASSERT_TRUE(instance.Listen([this](const LString& path) {
        window->OpenAny(path);
        return true;
    }));
    SingleInstance second;
    // The first instance is listening already, so a second one must be turned down.
    EXPECT_FALSE(second.Listen([](const LString&) { return true; }));
    std::atomic<int> result{-1};
    // HandOver waits for an answer that this thread has to give. It runs in a thread of its own
    // while the loop below handles events for up to 3 seconds, 300 rounds of 10 ms; -1 means no
    // answer yet.
    std::thread sender([&] { result = SingleInstance::HandOver(Path("page.html")) ? 1 : 0; });
    for (int i = 0; i < 300 && result < 0; ++i)
        QTest::qWait(10);
    sender.join();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->ActiveDocument()->FullPath(), Path("page.html"));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MainWindowTest, TheEngineIsNotEnteredAgainWhileAMakeRuns) {
    CopyExampleSite();
    window->OpenProject(Path("site.zmp"));
    MText* layout = window->OpenDocument("layout.rm");
    ASSERT_NE(layout, nullptr);
    bool busyDuringRun = false, refusedAgain = false, makeDisabled = false;
    auto* timer = new QTimer(window.get());
    QObject::connect(timer, &QTimer::timeout, window.get(), [&] {
        TFCompile* dialog = window->CompileDialog();
        // The compile itself has ended here, but Make has not returned. The engine counts as busy
        // until the dialog is dismissed, and that is the moment under test.
        if (dialog->isVisible() && dialog->ButtonText() == "Ok") {
            busyDuringRun = window->EngineBusy();
            makeDisabled = !window->Action("MlMPMake")->isEnabled();
            // A second make and closing the project are refused by their return values, not by an
            // error, and the menu item is disabled as well.
            refusedAgain = !window->Make(true) && !window->CloseProject() &&
                           !window->Action("MlMCloseProject")->isEnabled();
            Type(layout, " "); // a module edited while the run holds the engine
            dialog->PressButton();
            timer->deleteLater();
        }
    });
    timer->start(20);
    EXPECT_TRUE(window->Make(false));
    EXPECT_TRUE(busyDuringRun);
    EXPECT_TRUE(makeDisabled);
    EXPECT_TRUE(refusedAgain);
    EXPECT_FALSE(window->EngineBusy());
    EXPECT_TRUE(window->Action("MlMPMake")->isEnabled());
}

TEST_F(MainWindowTest, AProjectDocumentKeepsItsCaretAndTopLineInTheProject) {
    CopyExampleSite();
    window->OpenProject(Path("site.zmp"));
    MText* about = window->OpenDocument("about.zmt");
    ASSERT_NE(about, nullptr);
    about->Editor->SetSelStart(25);
    const int top = about->Editor->GetTopPos();
    // Closing ends this document object, so the pointer is fetched anew below. Caret and top line
    // can then come from the project alone.
    EXPECT_TRUE(window->CloseDocument(about));
    about = window->OpenDocument("about.zmt");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Editor->GetCaret(), 25);
    EXPECT_EQ(about->Editor->GetTopPos(), top);
    EXPECT_EQ(window->StatusPanel(3), "In the project");
}

TEST_F(MainWindowTest, DroppedFilesAreOpenedAndRemembered) {
    site.Write("dropped.txt", "d");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(site.Native("dropped.txt")))});
    // The application takes a drop only on the widget the drag entered.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    ASSERT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->ActiveDocument()->Editor->Text(), "d");
    // ItemFor counts from 1, the newest entry.
    EXPECT_EQ(window->Reopen().ItemFor(1), Path("dropped.txt"));
}

TEST_F(MainWindowTest, TheStartUpRequestOpensOffersOrRefuses) {
    // Nothing named: the choice of what to create is offered; Skip leaves it.
    bool offered = false;
    QTimer skip;
    // The New dialog runs its own event loop, so this timer finds it as the active modal window
    // and presses its button from inside that loop.
    QObject::connect(&skip, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == "TFormNew") {
            offered = true;
            QTest::mouseClick(modal->findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
        }
    });
    skip.start(10);
    // The request is acted on later, from the event loop, and so each request is followed by a
    // wait for its effect.
    window->SetStartRequest(StartRequest(LString(), site.ProgramPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered; }, 5000));
    // Left running, the timer could dismiss a dialog opened by one of the later requests.
    skip.stop();
    EXPECT_TRUE(ui.openTitles.empty());
    EXPECT_EQ(GetConfigInt("Tip", 0), 1); // the first run is over

    site.Write("page.zmt", "<p>x</p>");
    window->SetStartRequest(StartRequest(Path("page.zmt"), site.ProgramPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->DocumentCount() == 1; }, 5000));
    ASSERT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->ActiveDocument()->Kind(), DocumentKind::Zimra);

    site.Write("photo.gif", "GIF89a");
    // Unlike the page before it, a picture cannot be edited here. Naming it at the start gives one
    // error box with its path, and the window closes.
    window->SetStartRequest(StartRequest(Path("photo.gif"), site.ProgramPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.empty(); }, 5000));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, UiHost::BoxKind::Error);
    EXPECT_NE(ui.boxes[0].text.find(site.Native("photo.gif")), std::string::npos);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, HidingAllToolBarsDisablesTheirItemsAndKeepsTheirOwnState) {
    QAction* all = window->Action("MlMBarAll");
    window->Action("MlMBarEdit")->trigger(); // the edit bar off
    EXPECT_FALSE(window->ToolBar("ToolBarEdit")->isVisible());
    all->trigger(); // everything off
    EXPECT_FALSE(window->ToolBar("ToolBarFile")->isVisible());
    EXPECT_FALSE(window->Action("MlMBarFile")->isEnabled());
    all->trigger(); // on again: the edit bar stays off
    EXPECT_TRUE(window->ToolBar("ToolBarFile")->isVisible());
    EXPECT_FALSE(window->ToolBar("ToolBarEdit")->isVisible());
    EXPECT_TRUE(window->Action("MlMBarFile")->isEnabled());
    // The edit bar's own setting survives the switch of all bars, which is kept under a separate
    // name. That is how the bar stays hidden when the others return.
    EXPECT_EQ(GetConfig("BarToolEdit"), "No");
    EXPECT_EQ(GetConfig("ControlBar"), "Yes");
}

// Every caption and hint the window shows is a text of each message file.
TEST_F(MainWindowTest, BothMessageFilesNameEveryCommandAndHint) {
    for (const char* file : {"english.mes", "russian.mes"}) {
        SetConfig("MesFile", file);
        ASSERT_TRUE(LoadProgramFiles());
        SetConfig("MesFile", file);
        LoadMessages(ProgramDir() + "\\" + LString(file));
        // A new window is built after the messages are loaded, so its captions and hints come from
        // the file of this round.
        TFormMain other;
        int checked = 0;
        for (QAction* action : other.findChildren<QAction*>()) {
            const QString name = action->objectName();
            if (name.startsWith("MlM") || name.startsWith("MTagCase")) {
                // A caption that still begins like the command's name shows that no text was found
                // for it.
                EXPECT_FALSE(action->text().startsWith("MlM")) << file << " " << name.toStdString();
                ++checked;
            }
            EXPECT_FALSE(action->toolTip().startsWith("Hint")) << file << " " << name.toStdString();
        }
        // Guards against passing without having looked at anything, should the actions be renamed
        // or not found.
        EXPECT_GT(checked, 80) << file;
        LString lines;
        ASSERT_TRUE(platform::ReadWholeFile(ProgramDir() + "\\" + LString(file), lines));
        // Each key is searched with a line break before it and an equals sign after it, so "12" is
        // not satisfied by a line such as "112=".
        for (const char* key : {"12",
                                "22",
                                "54",
                                "55",
                                "90",
                                "BtnCancel",
                                "Changed1",
                                "InTheProject",
                                "OutTheProject",
                                "Replace",
                                "Insert",
                                "NotAvailableYet",
                                "NotText",
                                "NotAFileFolder",
                                "FileVanished",
                                "HTMLFiles",
                                "files",
                                "TypeNameM",
                                "TypeNameR",
                                "TypeNameT",
                                "TypeNameC",
                                "DictRun",
                                "BtnWordWrap"})
            EXPECT_NE(lines.View().find("\n" + std::string(key) + "="), std::string_view::npos)
                << file << " " << key;
    }
}

TEST_F(MainWindowTest, ClosingTheProjectWithNoDiscardsItsDocumentsButAsksForOthers) {
    CopyExampleSite();
    site.Write("outside.txt", "o");
    window->OpenProject(Path("site.zmp"));
    MText* about = window->OpenDocument("about.zmt");
    Type(about, "lost ");
    Type(window->OpenDocument(Path("outside.txt")), "kept ");
    ui.threeWay = MessageBoxFlags::IdNo; // to the project, then to outside.txt
    const std::string before = site.Read("about.zmt");
    EXPECT_TRUE(window->CloseProject());
    // One question covers the project with its own changed page; the second is for the file
    // outside it. Both are answered no, so neither file on disk may change.
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_NE(ui.questions[0].find("site"), std::string::npos) << ui.questions[0];
    EXPECT_NE(ui.questions[1].find("outside.txt"), std::string::npos) << ui.questions[1];
    EXPECT_EQ(site.Read("about.zmt"), before);
    EXPECT_EQ(site.Read("outside.txt"), "o");
    EXPECT_EQ(window->DocumentCount(), 0);
    EXPECT_EQ(CurrentProject(), nullptr);
    EXPECT_FALSE(window->Action("MlMPMake")->isEnabled());
}

TEST_F(MainWindowTest, SaveAsReopensTheFileInTheClassOfItsNewName) {
    site.Write("a.txt", "<p>a</p>");
    Open("a.txt");
    ui.saveAnswer = Path("b.html");
    // Triggering a disabled action does nothing, so the item is enabled by hand first.
    window->Action("MlMSaveAs")->setEnabled(true);
    window->Action("MlMSaveAs")->trigger();
    // The document is replaced, not joined by a second one: one tab remains, now with the kind
    // that .html calls for.
    ASSERT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->ActiveDocument()->Kind(), DocumentKind::Html);
    EXPECT_EQ(site.Read("b.html"), "<p>a</p>");
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].proposedName, "a.txt");
    EXPECT_EQ(window->Reopen().ItemFor(1), Path("b.html"));
}

TEST_F(MainWindowTest, TheWindowComesBackWithItsBoundsAndState) {
    // Bounds can be set reliably on a window that is neither maximized nor minimized.
    window->showNormal();
    window->setGeometry(10, 20, 760, 520);
    QApplication::processEvents();
    window->StoreWindowState();
    LoadConfig();
    EXPECT_EQ(GetConfigInt("WindowWidth", 0), 760);
    EXPECT_EQ(GetConfigInt("WindowHeight", 0), 520);
    // The stored state is 0 for a normal window and 2 for a maximized one, as the second half of
    // the test shows.
    EXPECT_EQ(GetConfigInt("WindowState", -1), 0);
    TFormMain again;
    again.ShowAsConfigured();
    QApplication::processEvents();
    EXPECT_EQ(again.geometry().size(), QSize(760, 520));
    EXPECT_FALSE(again.isMaximized());
    again.showMaximized();
    QApplication::processEvents();
    again.StoreWindowState();
    LoadConfig();
    EXPECT_EQ(GetConfigInt("WindowState", -1), 2);
    EXPECT_EQ(GetConfigInt("WindowWidth", 0), 760); // the bounds it is restored to
}

TEST_F(MainWindowTest, CancelStopsARunningMakeAfterTheQuestion) {
    CopyExampleSite();
    // The F without a range repeats without end, so the run is still inside this page when the
    // timer presses the button.
    site.Write("news.zmt", "<SCRIPT LANGUAGE=\"ZIMRA\">\n F  S x=1\n</SCRIPT>\n");
    window->OpenProject(Path("site.zmp"));
    ui.yes = true; // "stop the running operation?"
    bool pressed = false;
    auto* timer = new QTimer(window.get());
    QObject::connect(timer, &QTimer::timeout, window.get(), [&] {
        TFCompile* dialog = window->CompileDialog();
        if (!dialog->isVisible())
            return;
        // Works in two stages. Once the label names news.zmt, Cancel is pressed a single time, and
        // `pressed` keeps later ticks from asking again. When the button has turned to "Ok", the
        // result is copied and the dialog dismissed.
        if (!pressed && dialog->LabelText().contains("news.zmt")) {
            QTest::keyClick(dialog->findChild<QPushButton*>("BtnCancel"), Qt::Key_Space);
            pressed = true;
        } else if (pressed && dialog->ButtonText() == "Ok") {
            dialogText = dialog->LabelText();
            dialogBold = dialog->LabelIsBold();
            dialog->PressButton();
            timer->deleteLater();
        }
    });
    timer->start(20);
    EXPECT_FALSE(window->Make(false));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], Mes(9).ToStdString());
    EXPECT_TRUE(dialogBold);
    // The press is seen inside the engine, which stops with its own cancel
    // error at the place it reached.
    EXPECT_TRUE(dialogText.startsWith(ToQString(Mes(65))) ||
                dialogText.startsWith(ToQString(Mes(100012))))
        << dialogText.toStdString();
    EXPECT_TRUE(dialogText.contains("news.zmt")) << dialogText.toStdString();
}

TEST_F(MainWindowTest, EscDuringARunAsksWhetherToStopIt) {
    ui.yes = true;
    EXPECT_FALSE(ui.PollBreak()); // a run polls
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // True needs both the Esc press and the yes to the question. The press is used up by this, so
    // the next poll returns false without asking a second time.
    EXPECT_TRUE(ui.PollBreak());
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_FALSE(ui.PollBreak()); // the press was taken
}

TEST_F(MainWindowTest, CommandGroupsFollowTheActiveDocumentsKind) {
    site.Write("a.txt", "x");
    site.Write("b.html", "<p>x</p>");
    EXPECT_FALSE(window->Action("MlMBold")->isEnabled());
    EXPECT_FALSE(window->Action("MlMSelectAll")->isEnabled());
    Open("a.txt");
    EXPECT_FALSE(window->Action("MlMBold")->isEnabled());
    // A text file already allows inserting a colour, while bold needs an HTML document. With no
    // document open, even Select All is disabled.
    EXPECT_TRUE(window->Action("MlMInsColor")->isEnabled());
    EXPECT_TRUE(window->Action("MlMSelectAll")->isEnabled());
    Open("b.html");
    EXPECT_TRUE(window->Action("MlMBold")->isEnabled());
    window->ActiveDocument()->Editor->SelectAll();
    window->Action("MlMBold")->trigger();
    // Bold encloses the selection, and the tags that were inside it come out in upper case too.
    EXPECT_EQ(window->ActiveDocument()->Editor->Text(), "<B><P>x</P></B>");
    // The status bar's button and the menu item switch word wrap alike.
    QToolButton* wrap = window->findChild<QToolButton*>("BtnWordWrap");
    ASSERT_NE(wrap, nullptr);
    // The starting state is read, not assumed. One switch by the button and one by the menu item
    // must bring it back to this value, with both controls agreeing on the way.
    const bool before = window->ActiveDocument()->Editor->GetWordWrap();
    EXPECT_EQ(wrap->isChecked(), before);
    wrap->click();
    EXPECT_EQ(window->ActiveDocument()->Editor->GetWordWrap(), !before);
    EXPECT_EQ(window->Action("MlMWordWrap")->isChecked(), !before);
    window->Action("MlMWordWrap")->trigger();
    EXPECT_EQ(window->ActiveDocument()->Editor->GetWordWrap(), before);
    EXPECT_EQ(wrap->isChecked(), before);
}

TEST_F(MainWindowTest, AQTimerDrivesTheTableSaveTimer) {
    // Declared before the window that is given its address, so it is destroyed after it.
    FlushTimer tables(Engine::TableFiles());
    TFormMain other(&tables);
    auto* timer = other.findChild<QTimer*>("FlushTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), FlushTimer::IntervalMs);
    // A table the macro code changed is written by the next tick.
    Engine::RunLine("S ^T(1)=\"one\"");
    const std::string table = site.Read("T.^");
    EXPECT_TRUE(table.empty()) << "saved before the tick";
    // Changing the interval of a running timer starts it anew, so the tick comes in a millisecond
    // and not after the full interval.
    timer->setInterval(1); // the next tick now
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return site.Read("T.^").find("one") != std::string::npos; }, 5000));
}

TEST_F(MainWindowTest, TheTextMenuOffersTheWordTheSpellingCheckerMarked) {
    site.Write("a.html", "<p>x</p>");
    Open("a.html");
    // The marked word is shared by all HTML editors and set here by hand. It must be emptied
    // again, which also serves as the second case: without a word the item is hidden.
    THTMLEdit::WordToAdd() = "zimrish";
    window->ShowTextMenu(QPoint(10, 10));
    QAction* add = window->Action("AddInVoc");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->text().toStdString(), "Add \"zimrish\" to the vocabulary");
    THTMLEdit::WordToAdd() = LString();
    // The first menu is closed before the second is shown, so the item's visibility is decided
    // afresh for the empty word.
    window->findChild<QMenu*>("PopupText")->hide();
    window->ShowTextMenu(QPoint(10, 10));
    EXPECT_FALSE(add->isVisible());
    window->findChild<QMenu*>("PopupText")->hide();
}

TEST_F(MainWindowTest, TheLibrarysEditModuleOpensFilesOfTheKindsItHasLabelsFor) {
    // The label is the extension in upper case and receives the path. With GIF alone defined, the
    // .gif file goes to the module, while the .png file finds no label and goes to the desktop.
    program.Write("LIB/%edit.rm", "GIF(path): W \"edit \",path Q\r\n");
    site.Write("photo.gif", "GIF89a");
    site.Write("photo.png", std::string("\x89PNG\0", 5));
    window->OpenAny(Path("photo.gif"));
    EXPECT_EQ(ui.ConsoleText(), "edit " + Path("photo.gif"));
    EXPECT_TRUE(ui.opened.empty());
    window->OpenAny(Path("photo.png")); // no label: the desktop's program
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].toLocalFile().toStdString(), site.Native("photo.png"));
}

TEST_F(MainWindowTest, TheFirstRunLaysTheToolBarsInRowsThatComeBackAfterARestart) {
    window->showNormal();
    // A fixed width of 760 makes the result independent of the screen; at this width the seven
    // tool bars must break into more than one row.
    window->setGeometry(10, 20, 760, 520);
    QApplication::processEvents();
    // Zero marks a first run. The start turns it to 1, and the wait below uses that as its signal.
    SetConfigInt("Tip", 0);
    // Nothing named: the New dialog is offered; it is skipped here.
    QTimer skip;
    QObject::connect(&skip, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == "TFormNew")
            QTest::mouseClick(modal->findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
    });
    skip.start(10);
    window->SetStartRequest(StartRequest(LString(), site.ProgramPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetConfigInt("Tip", 0) == 1; }, 5000));
    QApplication::processEvents();
    skip.stop();
    // The first run opens the help at its first topic, the contents.
    auto* help = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->source().toLocalFile().endsWith("/contents.html"))
        << help->source().toString().toStdString();
    std::vector<QRect> places;
    for (const char* name : {"ToolBarFile", "ToolBarEdit", "ToolBarProject", "ToolBarFont",
                             "ToolBarInsert", "ToolBarAlign", "ToolBarTool"}) {
        QToolBar* bar = window->ToolBar(name);
        EXPECT_LE(bar->geometry().right(), window->width()) << name;
        // A bar narrower than its size hint would hide some of its buttons.
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << name; // nothing folded away
        places.push_back(bar->geometry());
    }
    EXPECT_GT(places.back().top(), places.front().top()); // more than one row
    window->StoreWindowState();
    LoadConfig();
    TFormMain again;
    again.ShowAsConfigured();
    QApplication::processEvents();
    int i = 0;
    // The names must come in the same order as in the loop above, because `i` walks through the
    // places recorded there.
    for (const char* name : {"ToolBarFile", "ToolBarEdit", "ToolBarProject", "ToolBarFont",
                             "ToolBarInsert", "ToolBarAlign", "ToolBarTool"})
        EXPECT_EQ(again.ToolBar(name)->geometry().topLeft(),
                  places[static_cast<size_t>(i++)].topLeft())
            << name;
}

TEST_F(MainWindowTest, RendersToAPicture) {
    CopyExampleSite();
    window->OpenProject(Path("site.zmp"));
    window->OpenDocument("index.zmt");
    window->resize(900, 560);
    QApplication::processEvents();
    // Draws the window into a picture and requires that it can be written. The picture is not
    // compared with anything; it is there to be looked at.
    ASSERT_TRUE(window->grab().save(QStringLiteral(ZIMRA_TEST_OUTPUT_DIR "/main-window.png")));
}

} // namespace
