/*
 * Drives the options dialog, the tools dialog and menu, viewing, the live preview and the help
 * window through simulated clicks and keys, and checks the results in files, settings and recorded
 * calls. The fixture builds a real main window over two scratch folders, one for the program and
 * one for the site, and routes boxes, file choosers and opened addresses to a recording host. A
 * modal dialog blocks the code that opens it, so a test first arms a timer whose step runs inside
 * the dialog's own event loop. Configuration, program folder and current folder are process-wide,
 * so each test sets them up and puts the folders back.
 */
#include "shell/MainWindow.h"

#include "app/HeadlessSetup.h"
#include "common/Config.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/ToolRecord.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileOps.h"
#include "preview/PreviewServer.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "shell/CompileDialog.h"
#include "shell/QtUiHost.h"
#include "shell/documents/MText.h"
#include "shell/help/HelpWindow.h"
#include "shell/options/FormOptions.h"
#include "shell/tools/FormConfTool.h"
#include "shell/tools/LivePreview.h"
#include "shell/tools/ToolCommands.h"
#include "tests/shell/ui/ProgramFiles.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <arpa/inet.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // Shared by AskYesNo and MessageBox, in the order asked. Plain messages go to boxes instead,
    // so a test can tell a warning from a question.
    std::vector<std::string> questions;
    bool yes = false;
    // The answer for Yes/No/Cancel questions only. It starts as Cancel, so an operation that asks
    // unexpectedly is called off rather than carried through; TearDown switches it to No.
    int threeWay = MessageBoxFlags::IdCancel;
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
    // The low four bits of flags hold the button set. Yes/No/Cancel gets the answer in threeWay;
    // any other set gets the button the caller marked as its default, as if the user had just
    // pressed Enter.
    int MessageBox(const LString& text, const LString&, unsigned flags) override {
        questions.push_back(text.ToStdString());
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
        openTitles.push_back(filter.ToStdString());
        return openAnswer;
    }
    unsigned colourAnswer = 0;
    // Returning true reports the choice as accepted, so the caller takes colourAnswer even when a
    // test has left it at 0.
    bool ChooseColor(unsigned& colour) override {
        colour = colourAnswer;
        return true;
    }
    // Records the address instead of starting a browser. Returning true tells the caller that the
    // opening worked, so tests can count the entries and compare them in order.
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

// A program folder made from the built distribution (without the large
// vocabulary), the site in a scratch folder, and a shown main window.
class OptionsToolsTest : public ::testing::Test {
protected:
    // The order matters. The old folders are saved before anything changes them, the program files
    // are copied before the program folder points at them, and they are loaded before the window
    // is built. The test host is installed ahead of the engine and the window, so that questions
    // raised while they start already reach it.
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
        // Key events and shortcuts depend on a window that is really on screen and active, so the
        // setup waits for exposure and then activates it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    // Undoes SetUp roughly in reverse. The host drops its pointer to the window before the window
    // is destroyed, and the process-wide table store, host and folders are reset last so that the
    // next test starts from the saved state.
    void TearDown() override {
        // With the initial Cancel answer, a three-button question raised by CloseProject would
        // call the closing off; No lets it go on without saving.
        ui.threeWay = MessageBoxFlags::IdNo;
        window->CloseProject();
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
    void CopyExampleSite() {
        fs::copy(fs::path(ZIMRA_SOURCE_DIR) / "examples" / "site", site.Native(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Presses the compile dialog's button as soon as a run waits for it.
    void PressOkWhenDone() {
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer] {
            TFCompile* dialog = window->CompileDialog();
            if (dialog->isVisible() && dialog->ButtonText() == "Ok") {
                dialogText = dialog->LabelText();
                dialogBold = dialog->LabelIsBold();
                dialog->PressButton();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }

    ScratchFolder program;
    ScratchFolder site;
    // Declared before window, so it is destroyed after it and the window never outlives the host
    // it reports to.
    TestUi ui;
    std::unique_ptr<TFormMain> window;
    LString savedDir;
    LString savedFolder;
    QString dialogText;
    bool dialogBold = false;
};

// Runs `step` on the dialog once it is shown modally.
template <class Dialog>
void WhenShown(Dialog* dialog, std::function<void()> step) {
    // The timer belongs to the dialog, so it goes away with it if the dialog is never shown. Arm
    // it before the call that opens the dialog, because that call returns only after the dialog
    // closes. The steps in these tests capture locals by reference, so the dialog has to run while
    // those locals are alive.
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, step] {
        if (!dialog->isVisible())
            return;
        // Stopped before the step runs: a step may open another modal dialog, whose event loop
        // would otherwise fire this timer again and repeat the step.
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start(10);
}

// Looks a widget up by object name at any depth. It reports a missing one with EXPECT, since
// ASSERT cannot be used in a function that returns a value; the null pointer still goes back to
// the caller.
template <class T>
T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Replaces the text with key events rather than setText, so the field's own handling of typed
// input takes part as it would for a user.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// One visit to the dialog covers both outcomes: the first OK is refused, the second is accepted
// and closes it.
TEST_F(OptionsToolsTest, OkAppliesTheTabSizeToOpenDocumentsAndKeepsItAfterARestart) {
    site.Write("a.txt", "x\ty");
    MText* document = Open("a.txt");
    ASSERT_NE(document, nullptr);
    const int before = document->Editor->GetTabSize();
    // If the size were 7 from the start, the later checks would pass without the dialog having
    // changed anything.
    ASSERT_NE(before, 7);
    TFormOptions* dialog = window->OptionsDialog();
    bool warned = false;
    WhenShown(dialog, [&] {
        QLineEdit* tab = Child<QLineEdit>(dialog, "TabSize");
        // 0 is refused with the warning and the dialog stays.
        Retype(tab, "0");
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
        // Noted here because the dialog is closed by the time trigger returns, when its visibility
        // says nothing about the refusal.
        warned = !ui.boxes.empty() && dialog->isVisible();
        // Letters after the digit must not matter: whether they are refused while typed or dropped
        // when read, the stored value has to be 7.
        Retype(tab, "7abc");
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
    });
    window->Action("MlMOEnvOptions")->trigger();
    EXPECT_TRUE(warned);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, FormatMes(28, MesName("TabSize")).ToStdString());
    EXPECT_EQ(document->Editor->GetTabSize(), 7);
    EXPECT_NE(program.Read("ZIMRA.cfg").find("TabSize=7"), std::string::npos);

    // A restart reads it back, and a document opened then has it.
    window->CloseAll();
    // The old window is destroyed before the files are reloaded, so the 7 found afterwards comes
    // from ZIMRA.cfg and not from state kept in the window. The host then needs the new window's
    // pointer.
    window.reset();
    ASSERT_TRUE(LoadProgramFiles());
    window = std::make_unique<TFormMain>();
    ui.SetMainWindow(window.get());
    MText* again = Open("a.txt");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Editor->GetTabSize(), 7);
}

TEST_F(OptionsToolsTest, CancelLeavesTheSettingsAndChosenColoursAsTheyWere) {
    site.Write("a.html", "<p>x</p>");
    MText* document = Open("a.html");
    ASSERT_NE(document, nullptr);
    const int tabSize = document->Editor->GetTabSize();
    // The same fallback is used here and after the dialog, so the comparison also holds when the
    // key is absent from the configuration.
    const int tags = GetConfigInt("ColorTags", 16711680);
    const std::string config = program.Read("ZIMRA.cfg");
    ui.colourAnswer = 0x123456;
    TFormOptions* dialog = window->OptionsDialog();
    int chosen = 0;
    WhenShown(dialog, [&] {
        Retype(Child<QLineEdit>(dialog, "TabSize"), "9");
        QListWidget* elements = Child<QListWidget>(dialog, "Elements");
        elements->setCurrentRow(2); // the tags
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnSelect"), Qt::LeftButton);
        // Read while the dialog is still open: the chosen colour is already in the configuration
        // before OK. Cancel therefore has to put the old value back, not merely skip a write. The
        // fallback of 0 differs from 0x123456, so a match proves the key was set.
        chosen = GetConfigInt("ColorTags", 0);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    });
    window->Action("MlMOEnvOptions")->trigger();
    EXPECT_EQ(chosen, 0x123456);
    EXPECT_EQ(GetConfigInt("ColorTags", 16711680), tags);
    EXPECT_EQ(document->Editor->GetTabSize(), tabSize);
    // Compares the whole file, so a cancelled dialog may not leave even an unrelated key behind.
    EXPECT_EQ(program.Read("ZIMRA.cfg"), config);
}

TEST_F(OptionsToolsTest, TheFirstCharacterSetRemovesTheKeyAndOnlyFixedFontsAreListed) {
    // Gives the key a value first, so that its absence from the file at the end is the work of
    // choosing the first entry.
    SetConfig("DefCharset", "koi8-r");
    TFormOptions* dialog = window->OptionsDialog();
    QStringList fonts;
    WhenShown(dialog, [&] {
        QComboBox* sets = Child<QComboBox>(dialog, "DefCharset");
        EXPECT_EQ(sets->currentText(), "koi8-r");
        sets->setCurrentIndex(0);
        // The names are copied out while the dialog is open and checked once it has closed.
        QComboBox* list = Child<QComboBox>(dialog, "FontList");
        for (int i = 0; i < list->count(); ++i)
            fonts << list->itemText(i);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
    });
    window->Action("MlMOEnvOptions")->trigger();
    EXPECT_EQ(program.Read("ZIMRA.cfg").find("DefCharset"), std::string::npos);
    for (const QString& font : fonts)
        EXPECT_TRUE(QFontDatabase::isFixedPitch(font)) << font.toStdString();
}

// A site whose page a tool sees after a make, with a script that writes its
// arguments.
class ToolsTest : public OptionsToolsTest {
protected:
    // The base setup comes first because it creates the window that opens the project here. The
    // project file sends news.zmt to news.html in the SITE folder, which is where the tests look
    // for the made page.
    void SetUp() override {
        OptionsToolsTest::SetUp();
        site.Write(
            "news.zmt",
            "<html><body>\n<SCRIPT LANGUAGE=\"ZIMRA\">\n W \"first\"\n</SCRIPT>\n</body></html>\n");
        fs::create_directories(site.Native("SITE"));
        site.Write("site.zmp", "*DST=SITE\r\nnews.zmt*news.html**0\r\n");
        // The script prints one argument per line, so the output shows how the command line was
        // split. The space in its name also checks that the program path is passed as a whole.
        site.Write("tools/show args", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
        // A newly written file is not executable, and the script is started as a program, so it
        // needs the execute permission.
        fs::permissions(site.Native("tools/show args"), fs::perms::owner_all);
        window->OpenProject(Path("site.zmp"));
    }
    // Describes a tool that runs on the made page. For news.zmt the command line "%6/%2.%4"
    // becomes the SITE folder, then "/news.html". The script's captured output goes to check.txt
    // in the same folder, and that file is then opened. The hot key is the one the menu test
    // presses as Ctrl+K.
    ToolRecord Tool() const {
        ToolRecord tool;
        tool.Description = "Show";
        tool.Program = LString(site.Native("tools/show args"));
        tool.CommandLine = "%6/%2.%4";
        tool.Kind = ToolRecord::CompiledFile;
        tool.Capture = true;
        tool.OpenResult = true;
        tool.ResultName = "%6/check.txt";
        tool.HotKey = 0x4000 | 'K';
        return tool;
    }
};

TEST_F(ToolsTest, AToolOfTheMenuRunsOnTheCompiledPageWithItsHotKey) {
    WriteTools({Tool()});
    // The window built its menu during setup, before this list was written, so the menu has to be
    // rebuilt to contain the tool.
    window->ToolCommands()->RebuildTools();
    QAction* item = window->findChild<QAction*>("MenTool1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Show");
    EXPECT_FALSE(item->isEnabled()); // no document to view yet
    ASSERT_NE(window->OpenDocument("news.zmt"), nullptr);
    EXPECT_TRUE(item->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    // Read right after the key press, so the run must be finished by the time the key handler
    // returns. Exactly one line means the path arrived as a single argument.
    EXPECT_EQ(site.Read("SITE/check.txt"), site.Native("SITE") + "/news.html\n");
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].toLocalFile().toStdString(), site.Native("SITE/check.txt"));
}

TEST_F(ToolsTest, ViewMakesTheChangedPageAndViewLastShowsItAgain) {
    MText* page = window->OpenDocument("news.zmt");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(window->Action("MlMPViewLast")->isEnabled());
    // Puts the caret at the very start, so the typed paragraph lands before the existing markup
    // and outside the script block.
    page->Editor->SetSelStart(0);
    page->Editor->setFocus();
    QTest::keyClicks(page->Editor, "<p>changed</p>");
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_NE(site.Read("SITE/news.html").find("<p>changed</p>"), std::string::npos);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].toLocalFile().toStdString(), site.Native("SITE/news.html"));
    EXPECT_TRUE(window->Action("MlMPViewLast")->isEnabled());
    // Makes a document that is not the viewed page the active one, so that F10 has to recall the
    // last viewed page instead of using the current document.
    site.Write("other.txt", "x");
    MText* other = Open("other.txt");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(window->ActiveDocument(), other);
    QApplication::setActiveWindow(window.get());
    window->ActiveDocument()->Editor->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F10);
    ASSERT_EQ(ui.opened.size(), 2u);
    // Compares with the first recorded address, so View last must give the same page although
    // other.txt is in front.
    EXPECT_EQ(ui.opened[1], ui.opened[0]);
}

// Two dialogs are nested here: the outer step opens the properties dialog, and the inner step
// fills it in and closes it before the outer one goes on.
TEST_F(ToolsTest, TheToolsDialogAddsAToolAndOkWritesTheList) {
    WriteTools({Tool()});
    TFormConfTool dialog(window.get());
    TFormToolProp* properties = dialog.Properties();
    WhenShown(&dialog, [&] {
        EXPECT_EQ(Child<QListWidget>(&dialog, "ListTools")->count(), 1);
        EXPECT_FALSE(Child<QPushButton>(&dialog, "BtnDelete")->isEnabled());
        // Armed before the click on BtnAdd, because that click does not return until the
        // properties dialog has closed.
        WhenShown(properties, [&] {
            QPushButton* ok = Child<QPushButton>(properties, "BtnOk");
            EXPECT_FALSE(ok->isEnabled());
            QTest::keyClicks(Child<QLineEdit>(properties, "Descr"), "Tidy");
            // A description alone is not enough; OK becomes available only once the command line
            // is filled in as well.
            EXPECT_FALSE(ok->isEnabled());
            QTest::keyClicks(Child<QLineEdit>(properties, "CmLine"), "-q %1");
            EXPECT_TRUE(ok->isEnabled());
            EXPECT_FALSE(Child<QCheckBox>(properties, "ChbCapture")->isEnabled());
            // Capturing is offered for a tool that works on the compiled page but not for the
            // initial choice. The space key selects the button as a keyboard user would, so the
            // dialog reacts to the change.
            QRadioButton* compiled = Child<QRadioButton>(properties, "RdoFile2");
            compiled->setFocus();
            QTest::keyClick(compiled, Qt::Key_Space);
            EXPECT_TRUE(Child<QCheckBox>(properties, "ChbCapture")->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnAdd"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOk"), Qt::LeftButton);
    });
    EXPECT_TRUE(dialog.Execute());
    // Read back from the stored list rather than from the dialog. The existing tool keeps index 0
    // and the new one follows at index 1.
    const std::vector<ToolRecord> tools = ReadTools();
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[1].Description, "Tidy");
    EXPECT_EQ(tools[1].CommandLine, "-q %1");
    EXPECT_EQ(tools[1].Kind, ToolRecord::CompiledFile);
    EXPECT_NE(program.Read("ZIMRA.cfg").find("Tool1="), std::string::npos);
}

TEST_F(ToolsTest, HelpOpensTheTopicOfTheDialogAndAMissingOneTheContents) {
    TFormConfTool dialog(window.get());
    WhenShown(&dialog, [&] {
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnHelp"), Qt::LeftButton);
        // Help leaves the dialog open, so the step has to close it; otherwise Execute would not
        // return.
        dialog.reject();
    });
    dialog.Execute();
    auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/tools.html"))
        << browser->source().toString().toStdString();
    EXPECT_TRUE(browser->toPlainText().contains("View last"));
    // The browser found above is used again, so this also shows that the contents open in the same
    // help window.
    window->Action("MlMHContents")->trigger();
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/contents.html"));
}

// Handles events until the condition holds (at most ten seconds).
bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QTest::qWait(20);
    return condition();
}

// The body of a GET of `path` on the loopback port.
std::string HttpGet(int port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string data;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            // "Connection: close" in the request makes the server end the connection after its
            // answer, so reading until 0 collects the whole reply without parsing a length.
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                data.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // A blank line ends the header. For "HTTP/1.1 200 OK\r\n\r\nabc" it is found at 15, and
    // skipping its four characters starts the body at 19, giving "abc".
    const size_t body = data.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : data.substr(body + 4);
}

TEST_F(ToolsTest, TheLivePreviewServesTheSiteAndShowsEverySave) {
    MText* page = window->OpenDocument("news.zmt");
    ASSERT_NE(page, nullptr);
    QAction* preview = window->findChild<QAction*>("MlMVLivePreview");
    ASSERT_NE(preview, nullptr);
    preview->trigger();
    TLivePreview* live = window->ToolCommands()->Preview();
    ASSERT_TRUE(live->Running());
    // The port is asked from the running server, so the expected address is built from it rather
    // than from a fixed number.
    const int port = live->Server()->Port();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/news.html";
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].toString().toStdString(), url);
    EXPECT_NE(HttpGet(port, "/news.html").find("first"), std::string::npos);

    // Taken before the save. The wait below looks for any different value, so it does not matter
    // by how much the number grows.
    const unsigned generation = live->Server()->Generation();
    QApplication::setActiveWindow(window.get());
    page->Editor->SetSelStart(0);
    page->Editor->setFocus();
    QTest::keyClicks(page->Editor, "<p>saved</p>");
    QTest::keyClick(page->Editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(site.Read("news.zmt").find("<p>saved</p>"), std::string::npos);
    // The source is on disk as soon as Ctrl+S returns, but the remade page may come later.
    // Fetching before the generation changes could still give the old page.
    ASSERT_TRUE(WaitUntil([&] { return live->Server()->Generation() != generation; }));
    EXPECT_NE(HttpGet(port, "/news.html").find("<p>saved</p>"), std::string::npos);

    // View opens the page's address while the preview runs.
    QApplication::setActiveWindow(window.get());
    page->Editor->setFocus();
    QTest::keyClick(page->Editor, Qt::Key_F9);
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(ui.opened[1].toString().toStdString(), url);
    // The same action switches the preview off again, so the server is stopped before the fixture
    // closes the project.
    preview->trigger();
    EXPECT_FALSE(live->Running());
}

} // namespace

namespace {

TEST_F(OptionsToolsTest, F1InAnOpenMenuShowsTheHighlightedItemsTopic) {
    QMenu* options = window->findChild<QMenu*>("MlMOptions");
    ASSERT_NE(options, nullptr);
    QAction* item = window->Action("MlMOEnvOptions");
    EXPECT_EQ(MenuHelpContext(item), 603);
    EXPECT_EQ(MenuHelpContext(window->Action("MlMTConfigure")), 605);
    // Integer division accepts any context from 300 to 399, so the check fixes the group of the
    // topic and not its exact number.
    EXPECT_EQ(MenuHelpContext(window->Action("MlMPView")) / 100, 3);
    // popup returns at once, unlike exec, so the test can go on to highlight an item and press F1
    // while the menu is open.
    options->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    options->setActiveAction(item);
    QTest::keyClick(options, Qt::Key_F1);
    auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/options.html"))
        << browser->source().toString().toStdString();
    EXPECT_FALSE(options->isVisible());
    // An item without a page of its own shows the contents.
    QMenu* file = window->findChild<QMenu*>("MlMFile");
    file->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // value(0) gives a null action for an empty menu instead of reading past the end of the list.
    file->setActiveAction(file->actions().value(0));
    QTest::keyClick(file, Qt::Key_F1);
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/contents.html"));
}

TEST_F(OptionsToolsTest, TheRussianMessageFileShowsTheRussianHelp) {
    EXPECT_EQ(MesName("HelpFolder"), "help\\en");
    std::string config = program.Read("ZIMRA.cfg");
    // "MesFile=english.mes" is 19 characters long, so exactly that entry is replaced. If it were
    // missing, find would return npos and replace would throw, which fails the test instead of
    // leaving the English file in use.
    config.replace(config.find("MesFile=english.mes"), 19, "MesFile=russian.mes");
    program.Write("ZIMRA.cfg", config);
    // The message file is chosen while the program files load, so the edited configuration takes
    // effect only after this call.
    ASSERT_TRUE(LoadProgramFiles());
    // The same number leads to options.html in the menu test; here only the language folder
    // differs, which shows that it comes from the message file.
    ShowHelpTopic(603, window.get());
    auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help/ru/options.html"))
        << browser->source().toString().toStdString();
    EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8("Размер табуляции")));
    // A topic that no page has: the contents.
    ShowHelpTopic(999, window.get());
    EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help/ru/contents.html"));
}

} // namespace
