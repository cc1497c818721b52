/*
 * Leads the user from the build-or-make question to an upload over one of the project's
 * connections. The publishing dialog edits the connection list through the connection dialog and
 * writes it back to the project when it closes. An upload runs inside a call on the window's own
 * thread, so the run's cancel poll also dispatches events; that keeps the window alive and lets
 * the log timer fire. Events of the run only fill FPending and FShown, which FlushLog moves to the
 * widgets. FRun is set just while a run lasts and decides what the buttons, Cancel and closing do.
 */
#include "shell/publish/PublishDialogs.h"

#include "base/Errors.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "editor/ui/QtText.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "publish/CurlFtpClient.h"
#include "publish/LibSecretStore.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"

#include "ui_TFormPasswordQuery.h"
#include "ui_TFormPublish.h"
#include "ui_TFormPublish0.h"
#include "ui_TFormPublishAdv.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTimer>
#include <chrono>

namespace {

// The log reaches the widget at most this often during a run.
constexpr int LogFlushMs = 100;
// Events are handled at most this often while the run polls.
constexpr auto PumpInterval = std::chrono::milliseconds(100);

// The caption itself is the message name to look up, so this belongs after setupUi and once per
// button: a second call would look up the translated text.
void Localize(QAbstractButton* button) {
    button->setText(ToQString(MesName(FromQString(button->text()))));
}

// A command that would carry the password is shown without it.
LString Masked(const LString& line) {
    const std::string_view text = line.View();
    // "PASS abc" becomes "PASS ****": the stars are fixed in number and do not give away the
    // length. The size test keeps shorter lines, such as "PASV", out of the comparison.
    if (text.size() >= 5 && (text.substr(0, 5) == "PASS " || text.substr(0, 5) == "pass "))
        return LString(text.substr(0, 5)) + "****";
    return line;
}

} // namespace

// ------------------------------------------------------------ TFormPublish0

TFormPublish0::TFormPublish0(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormPublish0>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    FUi->Project->setTitle(ToQString(MesName(FromQString(FUi->Project->title()))));
    Localize(FUi->RdoBuild);
    Localize(FUi->RdoMake);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormPublish0::~TFormPublish0() = default;

bool TFormPublish0::MakeChosen() const {
    return FUi->RdoMake->isChecked();
}

// MakeChosen looks at RdoMake alone, so checking RdoBuild has to uncheck it, which relies on the
// two buttons excluding each other.
void TFormPublish0::SetMakeChosen(bool make) {
    (make ? FUi->RdoMake : FUi->RdoBuild)->setChecked(true);
}

// ------------------------------------------------------- TFormPasswordQuery

TFormPasswordQuery::TFormPasswordQuery(const LString& connection, const LString& login,
                                       QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormPasswordQuery>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    setWindowTitle(ToQString(MesName("PasswordQuery") + ": " + connection));
    FUi->Login->setText(ToQString(login));
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->Password, &QLineEdit::returnPressed, this, &QDialog::accept);
    FUi->Password->setFocus();
}

TFormPasswordQuery::~TFormPasswordQuery() {
    // Empties the field before the widgets go; a caller has to fetch Password() while the dialog
    // still exists.
    FUi->Password->clear();
}

SecretText TFormPasswordQuery::Password() const {
    // The temporary LString lives until the end of the full expression, so the view into it is
    // still valid while SecretText is constructed.
    return SecretText(FromQString(FUi->Password->text()).View());
}

// ---------------------------------------------------------- TFormPublishAdv

TFormPublishAdv::TFormPublishAdv(const FTP_Params& params, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormPublishAdv>()), FParams(params) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(FUi->Ask), static_cast<QAbstractButton*>(FUi->Keep),
          static_cast<QAbstractButton*>(FUi->ClearDir),
          static_cast<QAbstractButton*>(FUi->RequireTls),
          static_cast<QAbstractButton*>(FUi->AssociateWithSystem),
          static_cast<QAbstractButton*>(FUi->UseProxy),
          static_cast<QAbstractButton*>(FUi->HTMLFileAE),
          static_cast<QAbstractButton*>(FUi->TxtFile)})
        Localize(button);

    const ConnectionForm form = ConnectionForm::FromParams(params);
    // Kept because Form() must hand back the same list for RecodeIndex to point into.
    FChoices = form.RecodeChoices;
    FUi->Description->setText(ToQString(form.Description));
    FUi->FTPServer->setText(ToQString(form.Server));
    FUi->Name->setText(ToQString(form.UserName));
    FUi->Port->setText(ToQString(form.Port));
    FUi->TimeOut->setText(ToQString(form.Timeout));
    FUi->UseProxy->setChecked(form.UseProxy);
    FUi->ProxyServer->setText(ToQString(form.ProxyServer));
    FUi->ProxyPort->setText(ToQString(form.ProxyPort));
    (form.KeepPassword ? FUi->Keep : FUi->Ask)->setChecked(true);
    FUi->AssociateWithSystem->setChecked(form.BindToComputer);
    FUi->RemoteDir->setText(ToQString(form.RemoteDirectory));
    FUi->ClearDir->setChecked(form.ClearDirectory);
    for (const LString& choice : FChoices)
        FUi->Recode->addItem(ToQString(choice));
    FUi->Recode->setCurrentIndex(form.RecodeIndex);
    FUi->HTMLFileAE->setChecked(form.RecodeHtml);
    FUi->TxtFile->setChecked(form.RecodeText);
    FUi->RequireTls->setChecked(form.RequireTls);
    FUi->Fingerprint->setText(ToQString(params.TrustedFingerprint));

    // Connected only after the fields are filled, so that UpdateEnabled does not run on a
    // half-loaded form; the call at the end of the constructor sets the first state.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(FUi->Keep), static_cast<QAbstractButton*>(FUi->Ask),
          static_cast<QAbstractButton*>(FUi->UseProxy)})
        connect(button, &QAbstractButton::toggled, this, [this] { UpdateEnabled(); });
    connect(FUi->Recode, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    connect(FUi->BtnForget, &QPushButton::clicked, this, [this] {
        // Only noted here. The fingerprint leaves the record in accept(), so Cancel still keeps
        // it.
        FForgetFingerprint = true;
        FUi->Fingerprint->clear();
        UpdateEnabled();
    });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(5501, this); });
    UpdateEnabled();
}

TFormPublishAdv::~TFormPublishAdv() {
    FUi->Password->clear();
}

// Asks a form built from the present widget contents, which leaves the rules about what depends on
// what in ConnectionForm. The Forget button is the exception: it follows the fingerprint text.
void TFormPublishAdv::UpdateEnabled() {
    const ConnectionForm form = Form();
    FUi->Password->setEnabled(form.PasswordEnabled());
    FUi->LblPassword->setEnabled(form.PasswordEnabled());
    FUi->AssociateWithSystem->setEnabled(form.BindEnabled());
    FUi->HTMLFileAE->setEnabled(form.RecodeBoxesEnabled());
    FUi->TxtFile->setEnabled(form.RecodeBoxesEnabled());
    for (QWidget* widget :
         {static_cast<QWidget*>(FUi->ProxyServer), static_cast<QWidget*>(FUi->ProxyPort),
          static_cast<QWidget*>(FUi->LblProxyServer), static_cast<QWidget*>(FUi->LblProxyPort)})
        widget->setEnabled(form.ProxyEnabled());
    FUi->BtnForget->setEnabled(!FUi->Fingerprint->text().isEmpty());
}

ConnectionForm TFormPublishAdv::Form() const {
    ConnectionForm form;
    form.Description = FromQString(FUi->Description->text());
    form.Server = FromQString(FUi->FTPServer->text());
    form.UserName = FromQString(FUi->Name->text());
    form.Port = FromQString(FUi->Port->text());
    form.Timeout = FromQString(FUi->TimeOut->text());
    form.UseProxy = FUi->UseProxy->isChecked();
    form.ProxyServer = FromQString(FUi->ProxyServer->text());
    form.ProxyPort = FromQString(FUi->ProxyPort->text());
    form.KeepPassword = FUi->Keep->isChecked();
    form.Password = SecretText(FromQString(FUi->Password->text()).View());
    form.BindToComputer = FUi->AssociateWithSystem->isChecked();
    form.RemoteDirectory = FromQString(FUi->RemoteDir->text());
    form.ClearDirectory = FUi->ClearDir->isChecked();
    form.RecodeChoices = FChoices;
    form.RecodeIndex = FUi->Recode->currentIndex();
    form.RecodeHtml = FUi->HTMLFileAE->isChecked();
    form.RecodeText = FUi->TxtFile->isChecked();
    form.RequireTls = FUi->RequireTls->isChecked();
    return form;
}

void TFormPublishAdv::accept() {
    // Accept works on a copy, so a refused form leaves FParams as it was and the dialog open.
    // Starting from the old record also carries over values that have no field in the form, such
    // as the fingerprint.
    FTP_Params params = FParams;
    if (!Form().Accept(params))
        return;
    if (FForgetFingerprint)
        params.TrustedFingerprint.Clear();
    FParams = params;
    QDialog::accept();
}

// ------------------------------------------------------------- TFormPublish

std::function<void(TFormPublishAdv&)>& TFormPublish::DialogHook() {
    // One hook for the whole process, returned by reference so that a caller can assign it. While
    // it is empty, the dialogs open without it.
    static std::function<void(TFormPublishAdv&)> hook;
    return hook;
}

TFormPublish::TFormPublish(TProject& project, QWidget* parent,
                           std::function<std::unique_ptr<FtpClient>()> makeClient,
                           SecretStore* store)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormPublish>()), FProject(project),
      FConnections(project.FtpConnections()), FMakeClient(std::move(makeClient)), FStore(store) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    FUi->GrdUploadFiles->setTitle(ToQString(MesName("GrdUploadFiles")));
    Localize(FUi->RdoAll);
    Localize(FUi->RdoChanged);
    FUi->Log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // FStore is the pointer in use either way. A store passed in stays the caller's and must
    // outlive the dialog; FOwnStore owns only the one made here.
    if (!FStore) {
        FOwnStore = std::make_unique<LibSecretStore>();
        FStore = FOwnStore.get();
    }
    FLogTimer = new QTimer(this);
    FLogTimer->setInterval(LogFlushMs);
    connect(FLogTimer, &QTimer::timeout, this, [this] { FlushLog(); });

    connect(FUi->BtnNew, &QPushButton::clicked, this, [this] { NewConnection(); });
    connect(FUi->BtnEdit, &QPushButton::clicked, this, [this] { EditConnection(); });
    connect(FUi->Connections, &QListWidget::itemDoubleClicked, this, [this] { EditConnection(); });
    connect(FUi->BtnDelete, &QPushButton::clicked, this, [this] { DeleteConnection(); });
    connect(FUi->BtnPublish, &QPushButton::clicked, this, [this] { Publish(); });
    connect(FUi->BtnClear, &QPushButton::clicked, this, [this] { FUi->Log->clear(); });
    connect(FUi->BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(5500, this); });
    connect(FUi->Connections, &QListWidget::currentRowChanged, this, [this](int row) {
        // Skips the row that is already selected, and rows the list of connections does not have.
        if (row != FConnections.Selected() && row < FConnections.Count())
            FConnections.Select(row);
        UpdateEnabled();
    });
    Fill();
}

TFormPublish::~TFormPublish() = default;

void TFormPublish::Fill() {
    // With signals on, clear() would report row -1 and the handler would pass it to
    // FConnections.Select, losing the selection that has to be restored below.
    FUi->Connections->blockSignals(true);
    FUi->Connections->clear();
    for (int i = 0; i < FConnections.Count(); ++i)
        FUi->Connections->addItem(ToQString(FConnections.Description(i)));
    // A list with entries but no selection gets its first entry selected, so that Edit, Delete and
    // Publish are usable at once.
    if (FConnections.Count() > 0 && FConnections.Selected() < 0)
        FConnections.Select(0);
    FUi->Connections->setCurrentRow(FConnections.Selected());
    FUi->Connections->blockSignals(false);
    UpdateEnabled();
}

// Has to be called again whenever FRun or the selection changes. Cancel is not touched here,
// because it must stay usable during a run to stop it.
void TFormPublish::UpdateEnabled() {
    const bool idle = !Running();
    const bool selected = FConnections.HasSelection();
    FUi->Connections->setEnabled(idle);
    FUi->BtnNew->setEnabled(idle);
    FUi->BtnEdit->setEnabled(idle && selected);
    FUi->BtnDelete->setEnabled(idle && selected);
    FUi->BtnPublish->setEnabled(idle && selected);
    FUi->GrdUploadFiles->setEnabled(idle);
    FUi->ChbDryRun->setEnabled(idle);
}

void TFormPublish::NewConnection() {
    TFormPublishAdv dialog(FTP_Params(), this);
    if (DialogHook())
        DialogHook()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FConnections.Add(dialog.Params());
    Fill();
}

void TFormPublish::EditConnection() {
    if (!FConnections.HasSelection())
        return;
    TFormPublishAdv dialog(FConnections.At(FConnections.Selected()), this);
    if (DialogHook())
        DialogHook()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FConnections.ReplaceSelected(dialog.Params());
    Fill();
}

void TFormPublish::DeleteConnection() {
    // The list is filled again only when DeleteSelected reports true.
    if (FConnections.HasSelection() && FConnections.DeleteSelected())
        Fill();
}

void TFormPublish::AddLog(const LString& line) {
    FPending << ToQString(Masked(line));
}

void TFormPublish::FlushLog() {
    if (FShown.changed) {
        FShown.changed = false;
        FUi->Status->setText(FShown.status);
        FUi->FileLabel->setText(FShown.file);
        // The bar takes int values. Up to 1073741824 bytes they are passed as they are; above that
        // both numbers are divided by 1024, so 2147483648 bytes become 2097152 steps.
        const int scale = FShown.total > 1 << 30 ? 1024 : 1;
        FUi->Progress->setMaximum(static_cast<int>(FShown.total / scale));
        // The value is capped at the total, so a sent count that runs past it still shows a full
        // bar.
        FUi->Progress->setValue(static_cast<int>(std::min(FShown.sent, FShown.total) / scale));
    }
    if (FPending.isEmpty())
        return;
    FUi->Log->appendPlainText(FPending.join(QLatin1Char('\n')));
    FPending.clear();
    FUi->Log->verticalScrollBar()->setValue(FUi->Log->verticalScrollBar()->maximum());
}

QStringList TFormPublish::LogLines() const {
    QStringList lines = FUi->Log->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty string, which would count as a log line.
    if (lines.size() == 1 && lines[0].isEmpty())
        lines.clear();
    // Lines still waiting for the timer are part of the log too.
    lines << FPending;
    return lines;
}

QString TFormPublish::StatusText() const {
    return FUi->Status->text();
}

PublishStatus TFormPublish::Publish() {
    // A second start is possible while events are dispatched during a run, so it is turned away
    // here as well as by the disabled button.
    if (Running() || !FConnections.HasSelection())
        return PublishStatus::Failure;
    PublishStatus status = PublishStatus::Failure;
    // A refused login asks for the password again when it was asked for; a
    // certificate the user now trusts is kept and the run starts again.
    while (RunConnection(FConnections.At(FConnections.Selected()), status)) {
    }
    return status;
}

// Runs the upload once and returns true when Publish should start it again. Publish then fetches
// the selected record anew, which is how a fingerprint stored here reaches the next attempt. A
// false return ends the loop with the outcome in `status`.
bool TFormPublish::RunConnection(const FTP_Params& params, PublishStatus& status) {
    std::unique_ptr<FtpClient> client;
    try {
        client = FMakeClient ? FMakeClient() : std::make_unique<CurlFtpClient>();
    } catch (const Exception&) {
        // A factory that raises is treated like one that returns null: message 45, and `status`
        // keeps the Failure set by the caller.
        client.reset();
    }
    if (!client) {
        ErrorBox(45);
        return false;
    }
    PublishEvents events;
    events.Log = [this](const LString& line) { AddLog(line); };
    // The widgets take the latest state with the log, not at every event.
    events.Status = [this](const LString& text) {
        FShown.status = ToQString(Masked(text));
        FShown.changed = true;
    };
    events.CurrentFile = [this](const LString& name) {
        FShown.file = ToQString(name);
        FShown.changed = true;
    };
    events.Progress = [this](int64_t sent, int64_t total) {
        FShown.sent = sent;
        FShown.total = total;
        FShown.changed = true;
    };
    PublishRequest request;
    request.Choice = FUi->RdoAll->isChecked() ? UploadChoice::All : UploadChoice::Changed;
    request.DryRun = FUi->ChbDryRun->isChecked();
    auto lastPump = std::chrono::steady_clock::now();
    request.PollCancel = [this, &lastPump] {
        const auto now = std::chrono::steady_clock::now();
        // Called from within the run. Dispatching events here lets the Cancel click and the log
        // timer through; the interval keeps frequent polls from spending their time on it. The
        // flag is read after the dispatch, so a click just handled counts in the same poll.
        if (now - lastPump >= PumpInterval) {
            lastPump = now;
            QCoreApplication::processEvents();
        }
        return FCancelPressed;
    };
    PublishRun run(FProject, params, *client, *FStore, events);
    // Set before UpdateEnabled, which reads it through Running() to lock the controls, and cleared
    // before the second call, which unlocks them. It points to a local object, so it must not
    // outlive this call.
    FRun = &run;
    FCancelPressed = false;
    UpdateEnabled();
    FLogTimer->start();
    FLastResult = run.Run(request);
    FRun = nullptr;
    FLogTimer->stop();
    // Brings out what arrived since the last timer tick. It has to come before the label and the
    // bar are reset, or it would put the last file and progress back.
    FlushLog();
    FUi->FileLabel->clear();
    FUi->Progress->setValue(0);
    status = FLastResult.Status;
    UpdateEnabled();
    if (status != PublishStatus::Failure)
        return false;
    // Another attempt makes sense only if the password was typed for this run. With a stored one
    // the same login would be refused again, so that case ends in the error box below.
    if (FLastResult.LoginRefused && FLastResult.PasswordAsked) {
        WarningBox(FLastResult.Error);
        return true;
    }
    if (!FLastResult.RefusedFingerprint.IsEmpty()) {
        // `false` goes in as the second argument of the question; declining ends the run without a
        // further message.
        if (!AskYesNo(FormatMes(MesName("FtpTrustCertificate"), FLastResult.RefusedFingerprint),
                      false))
            return false;
        // Only the fingerprint differs from the record just used. It goes into the selected
        // connection, so later runs find it there too.
        FTP_Params trusted = params;
        trusted.TrustedFingerprint = FLastResult.RefusedFingerprint;
        FConnections.ReplaceSelected(trusted);
        return true;
    }
    ErrorBox(FLastResult.Error);
    return false;
}

// Without a run this closes the dialog and writes the connections back, whichever way it was left:
// there is no button that discards the edits.
void TFormPublish::reject() {
    if (FRun) {
        // Outside a run the button closes the dialog; during one it stops it.
        FCancelPressed = true;
        FRun->Cancel();
        return;
    }
    FConnections.ApplyTo(FProject, *FStore);
    QDialog::reject();
}

void TFormPublish::closeEvent(QCloseEvent* event) {
    // The window must stay while the run still uses it, so closing only asks the run to stop and
    // the user closes again afterwards. When idle, the base class calls reject() for a visible
    // dialog, so the connections are written back on this path too.
    if (FRun) {
        FCancelPressed = true;
        FRun->Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// -------------------------------------------------------------- the command

void RunPublishCommand(QWidget* parent, const std::function<bool(bool make)>& makeProject) {
    // Each step can end the command: no open project, a cancelled question, or makeProject
    // returning false. The callback gets true for make and false for build, and the publishing
    // dialog opens only after it has succeeded.
    TProject* project = CurrentProject();
    if (!project)
        return;
    TFormPublish0 choice(parent);
    if (choice.exec() != QDialog::Accepted)
        return;
    if (!makeProject(choice.MakeChosen()))
        return;
    TFormPublish dialog(*project, parent);
    dialog.exec();
}
