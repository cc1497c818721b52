#pragma once

#include "base/LString.h"
#include "common/SecretText.h"
#include "publish/ConnectionForm.h"
#include "publish/FtpConnection.h"
#include "publish/PublishConnections.h"
#include "publish/PublishRun.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class FtpClient;
class QTimer;
class SecretStore;
class TProject;
class Ui_TFormPasswordQuery;
class Ui_TFormPublish;
class Ui_TFormPublish0;
class Ui_TFormPublishAdv;

// The choice before publishing: build (default) or make the project.
class TFormPublish0 : public QDialog {
    Q_OBJECT

public:
    explicit TFormPublish0(QWidget* parent = nullptr);
    ~TFormPublish0() override;
    bool MakeChosen() const;
    void SetMakeChosen(bool make);

private:
    std::unique_ptr<Ui_TFormPublish0> FUi;
};

// The password question of an upload; typing is masked and the text cannot
// be copied out.
class TFormPasswordQuery : public QDialog {
    Q_OBJECT

public:
    TFormPasswordQuery(const LString& connection, const LString& login, QWidget* parent = nullptr);
    ~TFormPasswordQuery() override;
    SecretText Password() const;

private:
    std::unique_ptr<Ui_TFormPasswordQuery> FUi;
};

// The connection dialog: every field of a connection record.
class TFormPublishAdv : public QDialog {
    Q_OBJECT

public:
    TFormPublishAdv(const FTP_Params& params, QWidget* parent = nullptr);
    ~TFormPublishAdv() override;
    // The record as accepted by OK.
    const FTP_Params& Params() const { return FParams; }
    ConnectionForm Form() const;

    void accept() override;

private:
    void UpdateEnabled();

    std::unique_ptr<Ui_TFormPublishAdv> FUi;
    FTP_Params FParams;
    std::vector<LString> FChoices;
    bool FForgetFingerprint = false;
};

// The publishing dialog: the project's connections, and runs of the upload
// with their log, status, current file and progress.
class TFormPublish : public QDialog {
    Q_OBJECT

public:
    // `makeClient` and `store` replace libcurl's client and the desktop's
    // secret store (tests); null: those.
    TFormPublish(TProject& project, QWidget* parent = nullptr,
                 std::function<std::unique_ptr<FtpClient>()> makeClient = nullptr,
                 SecretStore* store = nullptr);
    ~TFormPublish() override;

    const PublishConnections& Connections() const { return FConnections; }
    // The connection dialog for a new or the selected record; `edit` is
    // called with the open dialog (tests fill it) before it runs modally.
    static std::function<void(TFormPublishAdv&)>& DialogHook();

    void NewConnection();
    void EditConnection();
    void DeleteConnection();
    // Runs the upload over the selected connection; the status it ended in.
    PublishStatus Publish();
    bool Running() const { return FRun != nullptr; }
    QStringList LogLines() const;
    QString StatusText() const;
    const PublishResult& LastResult() const { return FLastResult; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Fill();
    void UpdateEnabled();
    void AddLog(const LString& line);
    void FlushLog();
    void Finish();
    bool RunConnection(const FTP_Params& params, PublishStatus& status);

    std::unique_ptr<Ui_TFormPublish> FUi;
    TProject& FProject;
    PublishConnections FConnections;
    std::function<std::unique_ptr<FtpClient>()> FMakeClient;
    SecretStore* FStore;
    std::unique_ptr<SecretStore> FOwnStore;
    PublishRun* FRun = nullptr;
    bool FCancelPressed = false;
    QStringList FPending;
    // What the status line, file label and progress bar show next.
    struct Shown {
        QString status;
        QString file;
        int64_t sent = 0;
        int64_t total = 0;
        bool changed = false;
    } FShown;
    QTimer* FLogTimer = nullptr;
    PublishResult FLastResult;
};

// The Publish command of the Project menu: the build-or-make question, the
// make, and the publishing dialog.
void RunPublishCommand(QWidget* parent, const std::function<bool(bool make)>& makeProject);
