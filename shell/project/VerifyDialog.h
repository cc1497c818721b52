#pragma once

#include "project/VerifyProgress.h"

#include <QDialog>
#include <memory>

class Ui_TFormVerifing;

// The progress of a site verification: the page in hand, the number of
// findings, and Cancel, which stops the run after the current page.
class TFormVerifing : public QDialog, public VerifyProgress {
    Q_OBJECT

public:
    explicit TFormVerifing(QWidget* parent = nullptr);
    ~TFormVerifing() override;

    // Runs the check of the open project; false when cancelled.
    bool VerifySite();

    void Started(int count) override;
    void EntryReached(int index, int count, const LString& sourcePath) override;
    void ErrorCountChanged(int errors) override;
    bool CancelRequested() override;
    void Finished() override;

    QString FileText() const;
    QString ErrorsText() const;
    void PressCancel() { FCancelled = true; }

private:
    std::unique_ptr<Ui_TFormVerifing> FUi;
    bool FCancelled = false;
};
