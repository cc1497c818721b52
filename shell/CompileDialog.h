#pragma once

#include "project/CompileProgress.h"

#include <QDialog>
#include <chrono>
#include <memory>

class Ui_TFCompile;
class QEventLoop;

// The progress dialog of Make, Build and Compile: a centred label with the
// file in hand and one button, Cancel during the run and Ok after it. It is
// shown without being modal; the run keeps it alive through
// TakeCancelPress. Any key pressed on the button acts as a click.
class TFCompile : public QDialog, public CompileProgress {
    Q_OBJECT

public:
    explicit TFCompile(QWidget* parent = nullptr);
    ~TFCompile() override;

    void RunStarted() override;
    void ShowLabel(const LString& text) override;
    bool TakeCancelPress() override;
    void RunSucceeded(const LString& text) override;
    void RunFailed(const Exception& error, const LString& text) override;
    void WaitForButton() override;
    void Hide() override;

    QString LabelText() const;
    bool LabelIsBold() const;
    QString ButtonText() const;
    void PressButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetLabelBold(bool bold);

    std::unique_ptr<Ui_TFCompile> FUi;
    bool FPressed = false;
    QEventLoop* FWaiting = nullptr;
    std::chrono::steady_clock::time_point FLastPump;
};
