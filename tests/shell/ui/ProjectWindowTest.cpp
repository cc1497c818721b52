/*
 * Drives the main window and its project dialogs with simulated mouse and key events, then checks
 * the widgets, the current project and the project file on disk. The fixture fills one scratch
 * folder with the program files and another with the site, and a scripted user interface answers
 * the file, colour and yes/no questions. A dialog blocks its caller in a modal loop, so a test
 * arms WhenModal before the call that opens it; the armed body then runs inside that loop and has
 * to get the dialog closed, or the call never returns. Stored results are therefore read after the
 * call.
 */
#include "shell/MainWindow.h"

#include "app/HeadlessSetup.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "shell/QtUiHost.h"
#include "shell/documents/MText.h"
#include "shell/project/NewDialogs.h"
#include "shell/project/ProjectWindow.h"
#include "shell/project/PropertyDialogs.h"
#include "tests/shell/ui/ProgramFiles.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZimraProcess.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Plays the user. Choices of files and colours come from fields a test sets beforehand, questions
// are declined, and messages are collected instead of shown, so that no unexpected box blocks a
// test.
class TestUi : public QtUiHost {
public:
    // Grows through the whole test and is not cleared by the fixture, so a check of its size
    // counts from the start of the test.
    std::vector<std::string> boxes;
    // This and openAnswer are returned whatever the request asks for. They keep their value until
    // the test sets another, and an empty one acts as a dialog that was cancelled.
    LString saveAnswer;
    LString openAnswer;
    void ShowMessage(BoxKind, const LString& text) override { boxes.push_back(text.ToStdString()); }
    bool AskYesNo(const LString&, bool) override { return false; }
    int MessageBox(const LString&, const LString&, unsigned) override {
        return MessageBoxFlags::IdNo;
    }
    LString ChooseSaveFile(const SaveFileRequest&) override { return saveAnswer; }
    // Red sits in the low byte, as the page wizard test shows with 0x00336699.
    unsigned colour = 0;
    bool ChooseColor(unsigned& chosen) override {
        chosen = colour;
        return true;
    }
    // The findings as `zimra verify` prints them.
    std::vector<std::string> results;
    void AddResult(const TPosLength& result) override {
        results.push_back(result.File.IsEmpty()
                              ? result.Text.ToStdString()
                              : result.File.ToStdString() + ":" + std::to_string(result.Line + 1) +
                                    ":" + std::to_string(result.Column + 1) + ": " +
                                    result.Text.ToStdString());
        QtUiHost::AddResult(result);
    }
    LString ChooseFileToOpen(const LString&, int, const LString&, const LString&,
                             const LString&) override {
        return openAnswer;
    }
};

// Runs `body` on the next modal dialog once it is shown.
void WhenModal(std::function<void(QWidget*)> body) {
    // The timer has no parent and frees itself. It polls until some modal widget is visible, so
    // one that is armed without a dialog following stays alive and catches the next dialog,
    // whichever that is.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the body runs, because the body may open further dialogs whose event
        // loops would otherwise fire this timer again. The body lives in the timer's connection,
        // and deleteLater keeps that alive until control is back in the loop.
        timer->stop();
        timer->deleteLater();
        body(modal);
    });
    timer->start(10);
}

// Looks by object name and type together. A miss is reported with the name, but the expectation
// does not end the test and null is returned.
template <typename T>
T* Child(QWidget* form, const char* name) {
    T* widget = form->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Clicks near the left edge, where a check box has its box.
void Click(QWidget* form, const char* name) {
    QAbstractButton* button = Child<QAbstractButton>(form, name);
    // A check box ignores clicks in the blank space to the right of its label, so the middle of a
    // wide one could miss. A box 200 pixels wide is hit at x = 8, one 10 pixels wide at x = 5.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

// Reads column 0 in display order, so a comparison with the result checks the order of the entries
// as well as the filter.
std::vector<std::string> Captions(QWidget* form) {
    auto* list = Child<QTreeWidget>(form, "List");
    std::vector<std::string> result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result.push_back(list->topLevelItem(i)->text(0).toStdString());
    return result;
}

// Takes the first item whose caption matches exactly. Two files of the same name in different
// folders look alike until full paths are switched on, so a test has to do that first to reach the
// second one.
void ClickItem(QWidget* form, const QString& caption) {
    auto* list = Child<QTreeWidget>(form, "List");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == caption) {
            // The rectangle is in viewport coordinates, hence the click goes to the viewport and
            // not to the tree widget itself.
            const QRect rect = list->visualItemRect(list->topLevelItem(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
    ADD_FAILURE() << "no item " << caption.toStdString();
}

// Gives each test a fresh program folder, site folder and main window, and puts the process-wide
// settings back afterwards.
class ProjectWindowTest : public ::testing::Test {
protected:
    // The order matters: the old folders are saved before they are replaced, the program files are
    // copied before anything loads them, and the scripted interface is in place before the window
    // is created.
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
        TProject::SetDefaultFolder(site.ProgramPath());
        platform::SetCurrentFolder(site.ProgramPath());
        window = std::make_unique<TFormMain>();
        ui.SetMainWindow(window.get());
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Takes things down in the opposite direction: the project closes while the window and the
    // interface still exist, and the interface is unset because it is a member that dies with the
    // fixture.
    void TearDown() override {
        window->CloseProject();
        // The interface has to forget the window before the window is destroyed, or it would keep
        // a dangling pointer.
        ui.SetMainWindow(nullptr);
        window.reset();
        CloseCurrentProject();
        Engine::SetTableStore(nullptr);
        SetUi(nullptr);
        TProject::SetDefaultFolder(LString());
        SetProgramDir(savedDir);
        platform::SetCurrentFolder(savedFolder);
    }
    // Each entry must end with a line break, since the destination setting is appended directly
    // behind the last one. The files named by the entries are not created, so a test that needs
    // their contents writes them itself. The .keep file makes the destination folder exist.
    void OpenSite(const std::string& entries) {
        site.Write("site.zmp", entries + "*DST=out\r\n");
        site.Write("out/.keep", "");
        window->OpenProject(site.ProgramPath("site.zmp"));
        ASSERT_NE(CurrentProject(), nullptr);
    }
    // Opens the project window and runs `body` in it; the body closes it.
    void WithProjectWindow(std::function<void(QWidget*)> body) {
        // Tells a window that never opened from a body that found nothing wrong; without it such a
        // test would pass. Capturing by reference works because the command below blocks until the
        // window is closed.
        bool ran = false;
        WhenModal([&](QWidget* form) {
            ran = true;
            body(form);
            // Also reached when a fatal assertion leaves the body early. Closing this way does not
            // undo edits: the delete, add and remark tests rely on it and still find their changes
            // in site.zmp.
            if (form->isVisible())
                Click(form, "BtnCancel");
        });
        window->CommandProjectWindow();
        EXPECT_TRUE(ran);
    }

    // Members are destroyed in reverse order, so both folders outlast the interface and the window
    // that use them.
    ScratchFolder program;
    ScratchFolder site;
    TestUi ui;
    std::unique_ptr<TFormMain> window;
    LString savedDir;
    LString savedFolder;
};

// Fields are separated by stars: source, output, library, then the flag that ChbCA sets. The two
// images share the file name logo.gif but differ in folder and output, which the deletion test
// depends on.
const std::string Entries = "a.css*a.css**0\r\nb.txt*b.txt**0\r\nc.html*c.html**0\r\n"
                            "img\\logo.gif*logo.gif**0\r\nold\\logo.gif*old.gif**0\r\n";

TEST_F(ProjectWindowTest, KindFiltersSetTheCaptionAndTheItems) {
    OpenSite(Entries);
    WithProjectWindow([&](QWidget* form) {
        EXPECT_EQ(form->windowTitle(), "Project");
        EXPECT_EQ(Captions(form).size(), 5u);
        // A kind button replaces the selection of kinds with its own, and the caption then names
        // that kind.
        Click(form, "BtnCSS");
        EXPECT_EQ(form->windowTitle(), "Style sheets");
        EXPECT_EQ(Captions(form), std::vector<std::string>{"a.css"});
        // A check box adds its kind to those already shown. With style sheets and text files
        // together no single kind fits, so the caption returns to Project.
        Click(form, "ChbTXT");
        EXPECT_EQ(form->windowTitle(), "Project");
        EXPECT_EQ(Captions(form), (std::vector<std::string>{"a.css", "b.txt"}));
        // Showing everything makes the single kinds meaningless, so their boxes are disabled and
        // the five entries are back.
        Click(form, "BtnAll");
        EXPECT_FALSE(Child<QCheckBox>(form, "ChbCSS")->isEnabled());
        EXPECT_EQ(Captions(form).size(), 5u);
    });
}

TEST_F(ProjectWindowTest, QuickSearchSelectsOrDisablesSelect) {
    OpenSite(Entries);
    WithProjectWindow([&](QWidget* form) {
        auto* qgo = Child<QLineEdit>(form, "qgo");
        // The field follows the current item, so it may already hold a name; typing without
        // clearing it would search for the two joined.
        qgo->clear();
        QTest::keyClicks(qgo, "zz");
        EXPECT_FALSE(Child<QPushButton>(form, "BtnOk")->isEnabled());
        EXPECT_TRUE(Child<QTreeWidget>(form, "List")->selectedItems().isEmpty());
        qgo->clear();
        // The capital letter checks that case is ignored: "C." finds c.html.
        QTest::keyClicks(qgo, "C.");
        ASSERT_EQ(Child<QTreeWidget>(form, "List")->selectedItems().size(), 1);
        EXPECT_EQ(Child<QTreeWidget>(form, "List")->selectedItems()[0]->text(0), "c.html");
        EXPECT_TRUE(Child<QPushButton>(form, "BtnOk")->isEnabled());
        // Down in the search field moves the list selection from c.html to the next entry,
        // img\logo.gif, and the field shows its name without the folder.
        QTest::keyClick(qgo, Qt::Key_Down);
        EXPECT_EQ(qgo->text(), "logo.gif");
    });
}

TEST_F(ProjectWindowTest, DeleteRemovesTheExactEntryAndTheFileOnDiskFollows) {
    OpenSite(Entries);
    WithProjectWindow([&](QWidget* form) {
        // Without full paths both images read logo.gif and ClickItem would pick the one in img.
        Click(form, "ChbShowFull");
        ClickItem(form, "old\\logo.gif");
        QTest::keyClick(Child<QTreeWidget>(form, "List"), Qt::Key_Delete);
        EXPECT_EQ(Captions(form),
                  (std::vector<std::string>{"a.css", "b.txt", "c.html", "img\\logo.gif"}));
    });
    // No explicit save is made here, so the project file must have been written by the time the
    // window closed. The entry in img has to survive, which a deletion by bare file name could get
    // wrong.
    const std::string file = site.Read("site.zmp");
    EXPECT_NE(file.find("img\\logo.gif*logo.gif**0"), std::string::npos) << file;
    EXPECT_EQ(file.find("old\\logo.gif"), std::string::npos) << file;
}

TEST_F(ProjectWindowTest, DeletingTheLastItemDisablesTheButtons) {
    OpenSite("a.css*a.css**0\r\n");
    WithProjectWindow([&](QWidget* form) {
        // The single entry is already current when the window opens, so it can be deleted without
        // clicking it first.
        Click(form, "BtnDelete");
        EXPECT_TRUE(Captions(form).empty());
        for (const char* name : {"BtnOk", "BtnProp", "BtnDelete"})
            EXPECT_FALSE(Child<QPushButton>(form, name)->isEnabled()) << name;
        EXPECT_FALSE(Child<QPlainTextEdit>(form, "Remark")->isEnabled());
    });
    EXPECT_EQ(site.Read("site.zmp").find("a.css"), std::string::npos);
}

TEST_F(ProjectWindowTest, AddRefusesASecondNameAndStoresTheNewEntry) {
    OpenSite(Entries);
    site.Write("new.html", "<head><title>Fresh</title></head>");
    site.Write("other/c.html", "");
    WithProjectWindow([&](QWidget* form) {
        // The project already has a c.html, so a file of that name from another folder is refused
        // with message 3, and the window stays open for the second attempt.
        ui.openAnswer = site.ProgramPath("other/c.html");
        Click(form, "BtnAdd");
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0], Mes(3).ToStdString());
        ui.openAnswer = site.ProgramPath("new.html");
        Click(form, "BtnAdd");
        // The new entry becomes the current one, and the search field shows its name.
        EXPECT_EQ(Child<QLineEdit>(form, "qgo")->text(), "new.html");
        auto* window = static_cast<TFormList*>(form);
        // Titles are filled in by a background thread, so column 1 must not be read before this
        // wait. The local variable hides the fixture's main window inside this lambda.
        window->WaitForTitles();
        const int index = window->CurrentIndex();
        ASSERT_GE(index, 0);
        EXPECT_EQ(window->ItemText(index, 1), "Fresh");
    });
    EXPECT_NE(site.Read("site.zmp").find("new.html*new.html**0"), std::string::npos);
}

TEST_F(ProjectWindowTest, TitlesComeFromTheOpenDocumentAndImages) {
    OpenSite(Entries);
    site.Write("c.html", "<head><title>Disk</title></head>");
    // In a GIF header the width and height follow the six signature bytes, low byte first: 10 00
    // is 16 and 20 00 is 32. The explicit length of 13 is needed because a plain literal would end
    // at the first zero byte.
    site.Write("img/logo.gif", std::string("GIF89a\x10\x00\x20\x00\x00\x00\x00", 13));
    window->OpenDocument(site.ProgramPath("c.html"));
    WhenModal([](QWidget*) {});
    WithProjectWindow([&](QWidget* form) {
        auto* list = static_cast<TFormList*>(form);
        list->WaitForTitles();
        // Rows follow the order of the entries: row 2 is c.html and row 3 is img\logo.gif. Images
        // have no title, so their size is shown instead.
        EXPECT_EQ(list->ItemText(2, 1), "Disk");
        EXPECT_EQ(list->ItemText(3, 1), "16 x 32");
    });
}

TEST_F(ProjectWindowTest, ARefillAskedForWhileTheTitlesStopRunsAfterTheWait) {
    std::string entries;
    // Many pages with long bodies give the title thread enough work to be still reading when the
    // buttons are pressed.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "p" + std::to_string(i) + ".html";
        site.Write(name, "<head><title>T" + std::to_string(i) + "</title></head>" +
                             std::string(4000, 'x'));
        entries += name + "*" + name + "**0\r\n";
    }
    // The one style sheet makes the filters distinguishable: 1 row for CSS, 3000 for HTML, 3001
    // for no filter.
    OpenSite(entries + "s.css*s.css**0\r\n");
    WithProjectWindow([&](QWidget* form) {
        auto* window = static_cast<TFormList*>(form);
        // The HTML button is pressed while the CSS button waits for the
        // thread to stop.
        QTimer::singleShot(0, form, [form] { Click(form, "BtnHTML"); });
        // The queued HTML click is delivered while this click is still being handled. The later
        // request has to win, so the window must end up with the HTML filter and not return to the
        // CSS one.
        Click(form, "BtnCSS");
        EXPECT_EQ(form->windowTitle(), "HTML files");
        EXPECT_TRUE(Child<QCheckBox>(form, "ChbHTML")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(form, "ChbCSS")->isChecked());
        ASSERT_EQ(window->ItemCount(), 3000);
        window->WaitForTitles();
        // The expected title is derived from the row's own name: "p12.html" loses its first letter
        // and its last five, leaving 12, so the title must be T12. This catches titles written to
        // a wrong row by the interrupted reading.
        for (int i = 0; i < window->ItemCount(); ++i)
            ASSERT_EQ(window->ItemText(i, 1), "T" + window->ItemText(i, 0).mid(1).chopped(5)) << i;
    });
}

TEST_F(ProjectWindowTest, ATitleIsReadInTheCharacterSetThePageDeclares) {
    OpenSite("ru.html*ru.html**0\r\n");
    // Each byte is one letter in KOI8-R, and the sequence is not valid UTF-8, so the expected word
    // appears only if the declared character set is applied. The page is written before the window
    // opens, since that is when titles are read.
    site.Write("ru.html", "<html><head><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=koi8-r\">"
                          "<title>\xF0\xD2\xC9\xD7\xC5\xD4</title></head>");
    WithProjectWindow([&](QWidget* form) {
        auto* list = static_cast<TFormList*>(form);
        list->WaitForTitles();
        EXPECT_EQ(list->ItemText(0, 1), QString::fromUtf8("Привет"));
    });
}

TEST_F(ProjectWindowTest, RemarkOfTwoLinesIsStoredJoined) {
    OpenSite(Entries);
    WithProjectWindow([&](QWidget* form) {
        ClickItem(form, "b.txt");
        auto* remark = Child<QPlainTextEdit>(form, "Remark");
        remark->setFocus();
        QTest::keyClicks(remark, "one");
        QTest::keyClick(remark, Qt::Key_Return);
        QTest::keyClicks(remark, "two");
        // Moving to another item is what commits the remark of the one being left.
        ClickItem(form, "a.css");
        // Row 1 is b.txt and column 2 holds the remark, where the line break is shown as a space.
        EXPECT_EQ(static_cast<TFormList*>(form)->ItemText(1, 2), "one two");
    });
    // In the file the line break becomes the byte 01, which keeps the entry on one line. The
    // remark is the eleventh field, so the stars before it hold the six unset fields in place.
    EXPECT_NE(site.Read("site.zmp").find("b.txt*b.txt**0*******one\x01two"), std::string::npos)
        << site.Read("site.zmp");
}

TEST_F(ProjectWindowTest, FilePropertiesRefuseStarAndKeepTheRest) {
    // Fields the dialog does not touch are filled in as well, to show that they come through an
    // edit unchanged.
    OpenSite("a.zmt*a.html**0*0*1*3/0****note\r\n");
    WithProjectWindow([&](QWidget* form) {
        // Cancel changes nothing.
        WhenModal([](QWidget* dialog) { Click(dialog, "BtnCancel"); });
        // The project window is modal too, so the timer has to be armed directly before this
        // click. If events were processed in between, the body would get the project window
        // instead of the properties dialog.
        Click(form, "BtnProp");
        EXPECT_EQ(CurrentProject()->EntryLine(0), "a.zmt*a.html**0*0*1*3/0****note");

        bool refused = false;
        WhenModal([&](QWidget* dialog) {
            auto* output = Child<QLineEdit>(dialog, "EdOutput");
            output->clear();
            // A star separates the fields of an entry and would split it if it were stored. The
            // second name is refused as well, since it leads out of the destination folder. A
            // refused OK leaves the dialog open, so the same body can go on typing.
            QTest::keyClicks(output, "x*y.html");
            Click(dialog, "BtnOk");
            refused = dialog->isVisible();
            output->clear();
            QTest::keyClicks(output, "../up.html");
            Click(dialog, "BtnOk");
            refused = refused && dialog->isVisible();
            output->clear();
            QTest::keyClicks(output, "b.html");
            QTest::keyClicks(Child<QLineEdit>(dialog, "EdLib"), "lib.RM");
            Click(dialog, "ChbCA");
            Click(dialog, "BtnOk");
        });
        Click(form, "BtnProp");
        EXPECT_TRUE(refused);
        // One message for each refused name; the cancelled dialog before added none.
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_NE(ui.boxes[0].find("Output file"), std::string::npos) << ui.boxes[0];
    });
    // Typing lib.RM stores lib, without the extension. ChbCA turns the fourth field from 0 to 1,
    // and everything from the fifth field to the note is as before.
    EXPECT_NE(site.Read("site.zmp").find("a.zmt*b.html*lib*1*0*1*3/0****note"), std::string::npos)
        << site.Read("site.zmp");
}

// The page the help window shows, empty while there is none.
std::string HelpPage() {
    // The file name goes on the first line and the page text after it, so one string serves both
    // checks in ExpectHelp. A help window that exists but is hidden is passed over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* browser = top->findChild<QTextBrowser*>("HelpBrowser"))
            if (browser->window()->isVisible())
                return browser->source().fileName().toStdString() + "\n" +
                       browser->toPlainText().toStdString();
    return {};
}

// Clicks Help in the dialog and expects the page `page` holding `text`.
void ExpectHelp(QWidget* form, const std::string& page, const std::string& text) {
    auto* help = Child<QPushButton>(form, "BtnHelp");
    ASSERT_TRUE(help->isEnabled());
    QTest::mouseClick(help, Qt::LeftButton);
    const std::string shown = HelpPage();
    // With no help window the string is empty and find returns npos, so the comparison fails
    // cleanly against the page name.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), page) << shown;
    EXPECT_NE(shown.find(text), std::string::npos) << shown;
}

// Visits five dialogs in turn and leaves each by Cancel. Where a call has a result, the cancelled
// one is checked too: false from EditEntry and RunNewFileDialog, an empty string from the tag
// wizard.
TEST_F(ProjectWindowTest, HelpButtonsOpenTheTopicsOfTheirDialogs) {
    OpenSite(Entries);
    WithProjectWindow([&](QWidget* form) {
        ExpectHelp(form, "project.html", "Quick search");
        // The help window is not modal: the project window goes on working.
        Click(form, "BtnCSS");
        EXPECT_EQ(Captions(form), std::vector<std::string>{"a.css"});
    });
    WhenModal([](QWidget* form) {
        ExpectHelp(form, "projprop.html", "Destination folder");
        Click(form, "BtnCancel");
    });
    window->CommandProjectOptions();
    TFormFP entry;
    LString line = "s.zmt*s.html**0*0";
    WhenModal([](QWidget* form) {
        ExpectHelp(form, "fileprop.html", "Start before compile");
        Click(form, "BtnCancel");
    });
    EXPECT_FALSE(entry.EditEntry(line));
    WhenModal([](QWidget* form) {
        ExpectHelp(form, "newfile.html", "new-page wizard");
        Click(form, "BtnCancel");
    });
    EXPECT_FALSE(window->RunNewFileDialog());
    WhenModal([](QWidget* form) {
        ExpectHelp(form, "newpage.html", "Background image");
        Click(form, "BtnCancel");
    });
    EXPECT_EQ(RunTagWizardDialog(window.get(), "<!DOCTYPE>", ""), "");
}

TEST_F(ProjectWindowTest, DisablingCompilationDisablesTheFields) {
    // The dialog edits a bare entry line, so no project has to be open.
    TFormFP dialog;
    LString line = "s.css*s.css**0*0";
    WhenModal([](QWidget* form) {
        EXPECT_TRUE(Child<QLineEdit>(form, "EdOutput")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(form, "EdLib")->isEnabled());
        Click(form, "ChbNoCompile");
        EXPECT_FALSE(Child<QLineEdit>(form, "EdOutput")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(form, "ChbCA")->isEnabled());
        Click(form, "BtnOk");
    });
    ASSERT_TRUE(dialog.EditEntry(line));
    // Only the fifth field changes, from 0 to 1; disabling the input fields does not clear what
    // they held.
    EXPECT_EQ(line, "s.css*s.css**0*1");
}

TEST_F(ProjectWindowTest, ProjectPropertiesStoreTheSettings) {
    OpenSite(Entries);
    WhenModal([](QWidget* form) {
        auto* library = Child<QLineEdit>(form, "Library");
        // The star is refused here for the same reason as in an entry, and the form stays open for
        // the corrected name.
        QTest::keyClicks(library, "a*b");
        Click(form, "BtnOk");
        EXPECT_TRUE(form->isVisible());
        library->clear();
        QTest::keyClicks(library, "common.rm");
        auto* destination = Child<QLineEdit>(form, "EditDst");
        destination->clear();
        QTest::keyClicks(destination, "public");
        Click(form, "Style1");
        Click(form, "BtnOk");
    });
    window->CommandProjectOptions();
    // The extension .rm is dropped on storing.
    EXPECT_EQ(CurrentProject()->Library(), "common");
    EXPECT_EQ(CurrentProject()->SaveStyle(), 1);
    // Nothing in the test creates this folder; accepting the new destination does.
    EXPECT_TRUE(site.Exists("public"));
    EXPECT_NE(site.Read("site.zmp").find("public"), std::string::npos);
}

TEST_F(ProjectWindowTest, NewStyleSheetAndNewPageFromTheLibraryModules) {
    OpenSite(Entries);
    ui.saveAnswer = site.ProgramPath("new.css");
    window->NewStyleSheet();
    window->SaveAll();
    EXPECT_NE(site.Read("new.css").find("body {"), std::string::npos) << site.Read("new.css");

    // Set again before the second document, as the interface would otherwise hand out the path of
    // the style sheet.
    ui.saveAnswer = site.ProgramPath("page.html");
    WhenModal([](QWidget* form) {
        QTest::keyClicks(Child<QLineEdit>(form, "PageTitle"), "My \"best\" page");
        auto* charset = Child<QLineEdit>(form, "Charset");
        charset->clear();
        QTest::keyClicks(charset, "utf-8");
        Click(form, "BtnOk");
    });
    EXPECT_TRUE(window->NewPage());
    window->SaveAll();
    // The editor writes tags in its tag case.
    std::string page = site.Read("page.html");
    // Upper-casing the page makes the check independent of the tag case, which is why the expected
    // title is in capitals too. The cast to unsigned char is needed because toupper is undefined
    // for negative values.
    for (char& c : page)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* part : {"<!DOCTYPE HTML>", "<HEAD>", "CHARSET=UTF-8",
                             "<TITLE>MY \"BEST\" PAGE</TITLE>", "</HTML>"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
}

TEST_F(ProjectWindowTest, NewPageWizardWritesTheBodyAttributes) {
    // The low byte is red, so 99, 66, 33 read from the low end give #996633 in the body tag.
    ui.colour = 0x00336699;
    WhenModal([](QWidget* form) {
        QTest::keyClicks(Child<QLineEdit>(form, "PageTitle"), "T");
        Click(form, "BtnSelectCText");
        // Choosing a colour ticks its box by itself.
        EXPECT_TRUE(Child<QCheckBox>(form, "ChbText")->isChecked());
        QTest::keyClicks(Child<QLineEdit>(form, "Texture"), "bg.gif");
        QTest::keyClicks(Child<QLineEdit>(form, "Class"), "a\"b");
        Click(form, "BtnOk");
    });
    const LString result = RunTagWizardDialog(window.get(), "<!DOCTYPE>", "selected");
    // Items count from one: the text to put before the selection, the selection itself, and the
    // text to put after it.
    ASSERT_EQ(result.ItemCount(), 3);
    const std::string head = result.Item(1).ToStdString();
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(head.rfind("<!DOCTYPE HTML>\n<html>\n<head>\n", 0), 0u) << head;
    EXPECT_NE(head.find("<title>T</title>\n</head>\n"
                        "<body text=\"#996633\" background=\"bg.gif\" class=\"a&quot;b\">\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(result.Item(2), "selected");
    EXPECT_EQ(result.Item(3), "\n</body>\n</html>\n");
    // Not a tag the wizards serve, or not a tag at all.
    EXPECT_EQ(RunTagWizardDialog(window.get(), "<TABLE>", ""), "");
    EXPECT_EQ(RunTagWizardDialog(window.get(), "DOCTYPE", ""), "");
}

TEST_F(ProjectWindowTest, NewFileDialogMakesATextDocument) {
    OpenSite(Entries);
    ui.saveAnswer = site.ProgramPath("notes.txt");
    WhenModal([](QWidget* form) {
        Click(form, "ItemTextFile");
        Click(form, "BtnOk");
    });
    EXPECT_TRUE(window->RunNewFileDialog());
    EXPECT_TRUE(site.Exists("notes.txt"));
}

TEST_F(ProjectWindowTest, WithoutAProjectTheChooserIsAnOpenDialog) {
    site.Write("img/a.gif", "GIF89a");
    ui.openAnswer = site.ProgramPath("img/a.gif");
    // The result is relative to the default folder: img/a.gif with img as the default gives a.gif.
    TProject::SetDefaultFolder(site.ProgramPath("img"));
    EXPECT_EQ(UserInterface().ChooseProjectFile(64, LString(), LString()), "a.gif");
    // A page source is returned under the name of its output, so page.zmt becomes page.html. The
    // file need not exist.
    ui.openAnswer = site.ProgramPath("img/page.zmt");
    EXPECT_EQ(UserInterface().ChooseProjectFile(22, LString(), LString()), "page.html");
    ui.openAnswer = LString();
    EXPECT_EQ(UserInterface().ChooseProjectFile(0, LString(), LString()), "");
}

TEST_F(ProjectWindowTest, AnEmptyDestinationIsStoredAndTheCleanUpRefuses) {
    OpenSite(Entries);
    WhenModal([](QWidget* form) {
        Child<QLineEdit>(form, "EditDst")->clear();
        Click(form, "BtnOk");
    });
    window->CommandProjectOptions();
    EXPECT_EQ(CurrentProject()->Destination(), "");
    // The changed destination sets off the clean-up, which stops with message 82 when the name is
    // empty.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], Mes(82).ToStdString());
    EXPECT_EQ(site.Read("site.zmp").find("*DST=out"), std::string::npos);
    EXPECT_TRUE(site.Exists("out/.keep")); // nothing was deleted
}

TEST_F(ProjectWindowTest, NewProjectIsNamedSavedAndOffersANewFile) {
    ui.saveAnswer = site.ProgramPath("fresh/new.zmp");
    fs::create_directories(fs::path(site.Native()) / "fresh");
    bool offered = false;
    WhenModal([&](QWidget* form) {
        // The object name shows that the dialog offered is the one for new files. Cancelling it
        // does not take back the project, which is current and on disk afterwards.
        offered = form->objectName() == "TFormNewFile";
        Click(form, "BtnCancel");
    });
    window->NewProject();
    EXPECT_TRUE(offered);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_TRUE(site.Exists("fresh/new.zmp"));
}

TEST_F(ProjectWindowTest, StartDialogIsSkippedOnceSwitchedOff) {
    WhenModal([](QWidget* form) {
        EXPECT_FALSE(Child<QRadioButton>(form, "ItemProjectImport")->isEnabled());
        EXPECT_TRUE(Child<QRadioButton>(form, "ItemProject")->isChecked());
        Click(form, "ChbDisableWindow");
        Click(form, "BtnCancel");
    });
    EXPECT_EQ(window->RunNewDialog(), -1);
    // The choice is kept although the dialog was cancelled. Both a cancelled and a skipped dialog
    // give -1, so only the setting tells them apart here.
    EXPECT_TRUE(GetConfigBool("NewWindow", false));
    EXPECT_EQ(window->RunNewDialog(), -1); // not shown: no dialog would close it
}

TEST_F(ProjectWindowTest, CancelStopsTheVerificationAfterThePageInHand) {
    OpenSite("a.html*a.html**0\r\nb.html*b.html**0\r\n");
    site.Write("a.html", "<a href=\"b.html\">b</a>");
    site.Write("b.html", "<a href=\"gone.html\">x</a>");
    // Pressed as soon as the dialog shows, before the first page is done.
    auto* timer = new QTimer(window.get());
    // With an interval of zero this runs on each pass of the event loop, so the button is pressed
    // as soon as the dialog is visible.
    QObject::connect(timer, &QTimer::timeout, [timer] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "TFormVerifing" && widget->isVisible()) {
                QTest::mouseClick(widget->findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
                timer->stop();
            }
    });
    timer->start(0);
    window->CommandVerifySite();
    // b.html was not examined: no finding for its link; a.html is still
    // reported as unreferenced.
    std::string joined;
    for (const std::string& line : ui.results)
        joined += line + "\n";
    // The page a.html links to b.html, which exists, so that link gives no finding. The remaining
    // one belongs to no file and is printed without a position.
    EXPECT_EQ(joined, "No checked link points to a.html (a.html)\n");
}

TEST_F(ProjectWindowTest, VerificationFindingsLandInTheResultsAndOpenThePlace) {
    OpenSite("a.html*a.html**0\r\nb.html*b.html**0\r\n");
    site.Write("a.html", "<p>\n  <a href=\"missing.html\">x</a>\n");
    site.Write("b.html", "<a href=\"a.html\">a</a>");
    window->CommandVerifySite();
    // Two findings are certain: the missing target in a.html, and b.html, which no page links to.
    ASSERT_GE(window->ResultCount(), 2);
    EXPECT_NE(window->Results()->item(0)->text().toStdString().find("missing.html"),
              std::string::npos);
    // Opens the page and selects the offending attribute, not the whole tag, although the link
    // stands on the second line.
    window->GoToResult(0);
    ASSERT_NE(window->ActiveDocument(), nullptr);
    EXPECT_EQ(platform::ExtractName(window->ActiveDocument()->FileName), "a.html");
    EXPECT_EQ(window->ActiveDocument()->SelectedText(), "href=\"missing.html\"");

    // The command line gives the same findings from the same core.
    const Outcome outcome = Zimra({"verify", "site.zmp"}, {}, site.Native());
    std::string joined;
    for (const std::string& line : ui.results)
        joined += line + "\n";
    // Compares the whole output, so the format built in AddResult and the order of the findings
    // must stay the same as those of the command line.
    EXPECT_EQ(outcome.out, joined);
}

} // namespace
