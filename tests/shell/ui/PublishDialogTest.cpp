/*
 * Runs the publish dialog against a local FTP test server and checks what the server received,
 * which commands it counted and what the dialog logged. A test calls Project to write the site and
 * its connection, then Dialog, then AnswerPasswords, and only then presses BtnPublish. That click
 * returns when the run is over, so password queries and a cancel have to come from timers firing
 * meanwhile, and results can be read straight after it. Derived fixtures start the server with a
 * stall or with TLS, and one test replaces the client to send a password back through the dialog's
 * callbacks.
 */
#include "tests/shell/ui/ToolsFixture.h"

#include "common/MessageFormat.h"
#include "project/Project.h"
#include "publish/CurlFtpClient.h"
#include "publish/FtpConnection.h"
#include "shell/publish/PublishDialogs.h"
#include "tests/publish/FtpTestServer.h"
#include "tests/publish/MemorySecretStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>

namespace {

class PublishDialogTest : public ToolsTest {
protected:
    // The server member is built from these options, so a derived fixture has to pass its own up
    // through the constructor; they cannot be set later in SetUp.
    explicit PublishDialogTest(FtpTestServer::Options options = {}) : server(options) {}

    // The site with two outputs in "out" and the connection "test" to the
    // server's folder pub, asking for the password.
    TProject& Project() {
        FTP_Params params;
        params.Description = "test";
        params.Server = "127.0.0.1";
        params.UserName = FtpTestServer::User;
        params.Port = server.Port();
        params.Timeout = 10;
        params.RemoteDirectory = "pub";
        // The connection travels as a formatted record in the project file, so the dialog gets it
        // by the same path as a saved project. The outputs are written ready-made below, and
        // nothing is compiled.
        site.Write("site.zmp", "index.html*index.html**0\r\nabout.html*about.html**0\r\n"
                               "*DST=out\r\n*FTP0=" +
                                   FormatFtpRecord(params).ToStdString() + "\r\n");
        site.Write("out/index.html", "<p>index</p>");
        site.Write("out/about.html", "<p>about</p>");
        // Made well before the upload, so the server's copies are later.
        const std::filesystem::file_time_type made =
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
        for (const char* name : {"out/index.html", "out/about.html"})
            std::filesystem::last_write_time(site.Native(name), made);
        // Loaded only after the file is complete. Dialog dereferences this pointer, so Project
        // must be called first.
        project = std::make_unique<TProject>(site.ProgramPath("site.zmp"));
        ui.yes = true; // the remote folder is created
        return *project;
    }
    // The null argument is the place of the client factory and leaves the dialog with its own FTP
    // client. Passwords go to the store in memory. The dialog refers to the project and so must be
    // destroyed before it.
    std::unique_ptr<TFormPublish> Dialog() {
        auto dialog = std::make_unique<TFormPublish>(*project, window.get(), nullptr, &store);
        dialog->show();
        return dialog;
    }
    template <class T>
    static T* Child(QWidget* dialog, const char* name) {
        T* child = dialog->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Answers every password question, in turn, with the next of `typed`
    // (typed into the masked field, confirmed with Enter).
    void AnswerPasswords(std::vector<std::string> typed) {
        // May be called again for a second run: it replaces the answers and starts counting from
        // zero.
        answers = std::move(typed);
        asked = 0;
        // One timer serves the whole test. A second one would type into the same query.
        if (answering)
            return;
        answering = true;
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, window.get(), [this] {
            auto* query = qobject_cast<TFormPasswordQuery*>(QApplication::activeModalWidget());
            if (!query || !query->isVisible())
                return;
            auto* field = query->findChild<QLineEdit*>("Password");
            // Once a query has shown its text openly this stays false, however many masked ones
            // follow.
            passwordMasked = passwordMasked && field->echoMode() == QLineEdit::Password;
            // With no answers left the query is rejected, so a run cannot hang on it. An empty
            // list is therefore the way to play a user who cancels.
            if (asked >= answers.size()) {
                query->reject();
                return;
            }
            // The counter moves on before Return is sent, so a query that opens as a result gets
            // the next answer.
            QTest::keyClicks(field, QString::fromStdString(answers[asked++]));
            QTest::keyClick(field, Qt::Key_Return);
        });
        timer->start(20);
    }
    std::string Log(TFormPublish& dialog) { return dialog.LogLines().join('\n').toStdString(); }

    FtpTestServer server;
    MemorySecretStore store;
    std::unique_ptr<TProject> project;
    std::vector<std::string> answers;
    // The number of queries answered since the last AnswerPasswords; a rejected query is not
    // counted.
    size_t asked = 0;
    bool answering = false;
    bool passwordMasked = true;
};

TEST_F(PublishDialogTest, AllFromTheDialogUploadsAndLogsWithoutThePassword) {
    Project();
    auto dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle().toStdString(), Mes(39).ToStdString());
    auto* list = Child<QListWidget>(dialog.get(), "Connections");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "test");
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "BtnPublish")->isEnabled());
    // The space key selects the button without depending on where its label lies.
    QTest::keyClick(Child<QRadioButton>(dialog.get(), "RdoAll"), Qt::Key_Space);
    AnswerPasswords({FtpTestServer::Password});
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Success)
        << dialog->LastResult().Error.ToStdString();
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>index</p>");
    EXPECT_EQ(server.Root().Read("pub/about.html"), "<p>about</p>");
    const std::string log = Log(*dialog);
    EXPECT_NE(log.find("*** " + MesName("ConnectFTP").ToStdString()), std::string::npos) << log;
    EXPECT_NE(log.find("index.html uploaded"), std::string::npos) << log;
    EXPECT_NE(log.find("*** Success"), std::string::npos) << log;
    // Neither the log nor the status text may contain the password.
    EXPECT_EQ(log.find(FtpTestServer::Password), std::string::npos);
    EXPECT_EQ(dialog->StatusText().toStdString().find(FtpTestServer::Password), std::string::npos);
    EXPECT_TRUE(passwordMasked);
    EXPECT_EQ(asked, 1u);
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "BtnPublish")->isEnabled());

    // Changed: nothing is sent again. Clear empties the log.
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnClear"), Qt::LeftButton);
    EXPECT_TRUE(dialog->LogLines().isEmpty());
    QTest::keyClick(Child<QRadioButton>(dialog.get(), "RdoChanged"), Qt::Key_Space);
    // The earlier answer is used up. Without a new one, a further query would be rejected and the
    // run would end as canceled.
    AnswerPasswords({FtpTestServer::Password});
    // The server counts over its whole life, so the second run is measured against the count
    // before it. Project dated the outputs two hours back, which makes the copies on the server
    // newer, and nothing needs sending.
    const int stored = server.CountOf("STOR");
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Success);
    EXPECT_EQ(dialog->LastResult().Uploaded, 0);
    EXPECT_EQ(server.CountOf("STOR"), stored);
}

TEST_F(PublishDialogTest, AWrongPasswordIsAskedForAgain) {
    Project();
    auto dialog = Dialog();
    AnswerPasswords({"wrong", FtpTestServer::Password});
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Success);
    // Both attempts reach the server: the first is refused and the second logs in.
    EXPECT_EQ(server.CountOf("PASS"), 2);
    ASSERT_EQ(ui.boxes.size(), 1u); // the refusal, shown before asking again
    EXPECT_EQ(ui.boxes[0].find("wrong"), std::string::npos);
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>index</p>");
}

TEST_F(PublishDialogTest, ACancelledPasswordQuestionEndsTheRunAsCanceled) {
    Project();
    auto dialog = Dialog();
    AnswerPasswords({});
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Canceled);
    // The password is asked for before the login starts, so after a cancel the server has not even
    // seen the user name.
    EXPECT_EQ(server.CountOf("USER"), 0);
    EXPECT_NE(Log(*dialog).find("*** Canceled"), std::string::npos);
}

TEST_F(PublishDialogTest, ADryRunFromTheDialogChangesNothing) {
    Project();
    auto dialog = Dialog();
    QTest::keyClick(Child<QCheckBox>(dialog.get(), "ChbDryRun"), Qt::Key_Space);
    AnswerPasswords({FtpTestServer::Password});
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Success);
    // The log says what a real run would do, and the server's counts and folder below show that
    // none of it was done. The folder pub does not exist yet, hence the line about creating it.
    const std::string log = Log(*dialog);
    EXPECT_NE(log.find("would send index.html"), std::string::npos) << log;
    EXPECT_NE(log.find("would create the remote folder /pub"), std::string::npos) << log;
    EXPECT_EQ(server.CountOf("STOR"), 0);
    EXPECT_EQ(server.CountOf("MKD"), 0);
    EXPECT_FALSE(server.Root().Exists("pub"));
}

TEST_F(PublishDialogTest, ConnectionsAreAddedEditedAndDeletedIntoTheProject) {
    Project();
    auto dialog = Dialog();
    bool proxyOffFirst = false, proxyOnAfter = false, passwordOffFirst = false;
    // The hook is static and its lambda refers to locals of this test, so it has to be reset once
    // the dialog is closed. The steps are queued with a timer and run when the event loop next
    // turns.
    TFormPublish::DialogHook() = [&](TFormPublishAdv& form) {
        form.show();
        auto* description = Child<QLineEdit>(&form, "Description");
        // An empty description is refused with warning 28; the dialog stays.
        QTimer::singleShot(0, &form, [&, description] {
            // The initial states are read before anything is typed: the proxy field stays off
            // until UseProxy is ticked.
            auto* proxy = Child<QLineEdit>(&form, "ProxyServer");
            proxyOffFirst = !proxy->isEnabled();
            passwordOffFirst = !Child<QLineEdit>(&form, "Password")->isEnabled();
            // All fields are still empty here. The refusal leaves the form open, and the second
            // press of this button, with the fields filled in, closes it.
            QTest::mouseClick(Child<QPushButton>(&form, "BtnOk"), Qt::LeftButton);
            QTest::keyClicks(description, "second");
            QTest::keyClicks(Child<QLineEdit>(&form, "FTPServer"), "ftp.example.org");
            QTest::keyClicks(Child<QLineEdit>(&form, "Name"), "me");
            QTest::keyClick(Child<QCheckBox>(&form, "UseProxy"), Qt::Key_Space);
            proxyOnAfter = proxy->isEnabled();
            QTest::keyClicks(proxy, "proxy.example.org");
            QTest::keyClicks(Child<QLineEdit>(&form, "ProxyPort"), "1080");
            QTest::keyClick(Child<QCheckBox>(&form, "RequireTls"), Qt::Key_Space);
            QTest::mouseClick(Child<QPushButton>(&form, "BtnOk"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnNew"), Qt::LeftButton);
    TFormPublish::DialogHook() = nullptr;
    EXPECT_TRUE(proxyOffFirst);
    EXPECT_TRUE(proxyOnAfter);
    EXPECT_TRUE(passwordOffFirst);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], FormatMes(28, MesName("Description")).ToStdString());
    auto* list = Child<QListWidget>(dialog.get(), "Connections");
    ASSERT_EQ(list->count(), 2);
    // A new connection goes to the end of the list and becomes the current one.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text(), "second");

    // Delete asks question 92; No keeps it.
    list->setCurrentRow(0);
    ui.yes = false;
    ui.questions.clear();
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnDelete"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 2);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], FormatMes(92, LString("test")).ToStdString());
    ui.yes = true;
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnDelete"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "second");

    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnCancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The button named BtnCancel closes the dialog without discarding the edits: the project now
    // holds the changed list, with the first connection gone.
    ASSERT_EQ(project->FtpConnections().size(), 1u);
    const FTP_Params stored = ParseFtpRecord(project->FtpConnections()[0]);
    EXPECT_EQ(stored.Description, "second");
    EXPECT_EQ(stored.Server, "ftp.example.org");
    EXPECT_TRUE(stored.UseProxy);
    EXPECT_EQ(stored.ProxyServer, "proxy.example.org");
    // Typed as text and read back as a number after the trip through the record.
    EXPECT_EQ(stored.ProxyPort, 1080);
    EXPECT_TRUE(stored.RequireTls);
    EXPECT_TRUE(project->IsModified());
}

// Makes the server stall on STOR, so an upload is still under way when the test cancels it.
class StallingPublishDialogTest : public PublishDialogTest {
protected:
    StallingPublishDialogTest() : PublishDialogTest(Stalling()) {}
    // Static, because it is called for the base constructor's argument, before the object itself
    // exists.
    static FtpTestServer::Options Stalling() {
        FtpTestServer::Options options;
        options.stall = {"STOR"};
        return options;
    }
};

TEST_F(StallingPublishDialogTest, CancelStopsARunningUpload) {
    Project();
    auto dialog = Dialog();
    QTest::keyClick(Child<QRadioButton>(dialog.get(), "RdoAll"), Qt::Key_Space);
    AnswerPasswords({FtpTestServer::Password});
    bool disabledDuringRun = false;
    auto* timer = new QTimer(window.get());
    QObject::connect(timer, &QTimer::timeout, window.get(), [&, timer] {
        // Waits until the server has seen STOR, so the cancel hits a transfer in progress and not
        // the login.
        if (!dialog->Running() || server.CountOf("STOR") == 0)
            return;
        // Read before the cancel is pressed, while the run still holds the editing buttons
        // disabled.
        disabledDuringRun = !Child<QPushButton>(dialog.get(), "BtnNew")->isEnabled();
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnCancel"), Qt::LeftButton);
        timer->deleteLater();
    });
    timer->start(20);
    // Blocks for the whole run; only the timer above can end it, as the stalled upload does not
    // finish.
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Canceled);
    EXPECT_NE(Log(*dialog).find("*** Canceled"), std::string::npos) << Log(*dialog);
    // The dialog stays open after a cancelled run.
    EXPECT_TRUE(dialog->isVisible());
}

// Runs the same fixture with TLS switched on, so the server presents a certificate that has to be
// confirmed.
class TlsPublishDialogTest : public PublishDialogTest {
protected:
    TlsPublishDialogTest() : PublishDialogTest(Tls()) {}
    static FtpTestServer::Options Tls() {
        FtpTestServer::Options options;
        options.tls = true;
        return options;
    }
};

TEST_F(TlsPublishDialogTest, ASelfSignedServerIsTrustedOnceAndRefusedAfterItsCertificateChanges) {
    Project();
    // With the folder already there no question about creating it comes up, so the single question
    // counted below is the one about the certificate.
    server.Root().Write("pub/.keep", "");
    auto dialog = Dialog();
    AnswerPasswords({FtpTestServer::Password, FtpTestServer::Password});
    ui.yes = true;
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnPublish"), Qt::LeftButton);
    ASSERT_EQ(ui.questions.size(), 1u);
    const std::string question = ui.questions[0];
    EXPECT_NE(question.find("SHA-256"), std::string::npos) << question;
    EXPECT_EQ(dialog->LastResult().Status, PublishStatus::Success)
        << dialog->LastResult().Error.ToStdString();
    EXPECT_EQ(server.Root().Read("pub/index.html"), "<p>index</p>");
    // Closing the dialog hands its connections to the project, and the accepted fingerprint is
    // then part of the stored record. It must be the same one the question showed.
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnCancel"), Qt::LeftButton);
    ASSERT_EQ(project->FtpConnections().size(), 1u);
    FTP_Params kept = ParseFtpRecord(project->FtpConnections()[0]);
    ASSERT_FALSE(kept.TrustedFingerprint.IsEmpty());
    EXPECT_NE(question.find(kept.TrustedFingerprint.ToStdString()), std::string::npos);

    // The same connection to a server with another certificate.
    FtpTestServer other(Tls());
    other.Root().Write("pub/.keep", "");
    // The port is changed but the remembered fingerprint is kept, so the dialog meets a
    // certificate that does not match it.
    kept.Port = other.Port();
    project->SetFtpConnections({FormatFtpRecord(kept)});
    auto again = Dialog();
    ui.yes = false;
    ui.questions.clear();
    ui.boxes.clear();
    AnswerPasswords({FtpTestServer::Password});
    QTest::mouseClick(Child<QPushButton>(again.get(), "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(again->LastResult().Status, PublishStatus::Failure);
    ASSERT_EQ(ui.questions.size(), 1u);
    // The question has to be about the new certificate, so the old fingerprint may not appear in
    // it.
    EXPECT_EQ(ui.questions[0].find(kept.TrustedFingerprint.ToStdString()), std::string::npos);
    // Declining ends the run before the password is sent.
    EXPECT_EQ(other.CountOf("PASS"), 0);
    EXPECT_FALSE(other.Root().Exists("pub/index.html"));
}

// A client whose server shows the login commands back, password and all.
class EchoingClient : public FtpClient {
public:
    // Passes the raw command to both the status and the warning callback, then fails, so the run
    // ends here and the test sees what the dialog makes of each text.
    bool Connect() override {
        const std::string command = "PASS " + std::string(Settings().Password.Bytes());
        if (OnStatus)
            OnStatus(LString(command));
        if (OnWarning)
            OnWarning(LString(command));
        return Fail(FtpCommand::Connect, LString("refused"));
    }
    // Connecting never succeeds, so the remaining operations have nothing to do and report
    // failure.
    bool ChangeDir(const LString&) override { return false; }
    bool CurrentDir(LString&) override { return false; }
    bool MakeDir(const LString&) override { return false; }
    bool Delete(const LString&) override { return false; }
    bool List() override { return false; }
    bool Store(const LString&, const LString&) override { return false; }
    void Abort() override {}
    void Disconnect() override {}
    bool IsConnected() const override { return false; }
    LString LastReply() const override { return LString(); }
};

// The file name of the page the visible help window shows.
std::string ShownHelpPage() {
    // Looks through the top-level windows, because the help window is not a child of the dialog
    // that opened it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* browser = top->findChild<QTextBrowser*>("HelpBrowser"))
            if (browser->window()->isVisible())
                return browser->source().fileName().toStdString();
    return {};
}

TEST_F(PublishDialogTest, HelpOpensThePublishingAndTheConnectionTopics) {
    Project();
    auto dialog = Dialog();
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnHelp"), Qt::LeftButton);
    EXPECT_EQ(ShownHelpPage(), "publish.html");
    std::string fromConnection;
    TFormPublish::DialogHook() = [&](TFormPublishAdv& form) {
        form.show();
        // Queued so that Help is pressed while the connection form is open. Cancel then closes the
        // form, which lets the click on BtnNew return.
        QTimer::singleShot(0, &form, [&] {
            QTest::mouseClick(Child<QPushButton>(&form, "BtnHelp"), Qt::LeftButton);
            fromConnection = ShownHelpPage();
            QTest::mouseClick(Child<QPushButton>(&form, "BtnCancel"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "BtnNew"), Qt::LeftButton);
    TFormPublish::DialogHook() = nullptr;
    EXPECT_EQ(fromConnection, "publishadv.html");
}

TEST_F(PublishDialogTest, APassCommandIsShownWithoutThePassword) {
    Project();
    // The factory supplies the echoing client, so this run needs no server.
    TFormPublish dialog(
        *project, window.get(), [] { return std::make_unique<EchoingClient>(); }, &store);
    dialog.show();
    // The space makes the password two words, so hiding it cannot rely on the secret being a
    // single word.
    AnswerPasswords({"Top Secret"});
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnPublish"), Qt::LeftButton);
    EXPECT_EQ(dialog.LastResult().Status, PublishStatus::Failure);
    const std::string log = Log(dialog);
    EXPECT_NE(log.find("PASS ****"), std::string::npos) << log;
    EXPECT_EQ(log.find("Top Secret"), std::string::npos) << log;
    EXPECT_EQ(dialog.StatusText().toStdString().find("Top Secret"), std::string::npos);
    // The refusal and the warning may also end up in message boxes, so those are searched as well.
    for (const std::string& box : ui.boxes)
        EXPECT_EQ(box.find("Top Secret"), std::string::npos) << box;
}

} // namespace
