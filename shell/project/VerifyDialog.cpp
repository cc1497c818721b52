/*
 * Shows how far a site check has come and passes a Cancel click back to it. VerifySite hands this
 * object to the global function as its progress receiver, whose callbacks update the widgets and
 * are polled for the cancel flag.
 */
#include "shell/project/VerifyDialog.h"

#include "editor/ui/QtText.h"
#include "project/SiteVerifier.h"
#include "shell/WidgetLocalize.h"

#include <QApplication>

#include "ui_TFormVerifing.h"

TFormVerifing::TFormVerifing(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormVerifing>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, [this] { FCancelled = true; });
}

TFormVerifing::~TFormVerifing() = default;

bool TFormVerifing::VerifySite() {
    FCancelled = false;
    return ::VerifySite(*this);
}

void TFormVerifing::Started(int count) {
    // A count of 0 gives the range 0 to 1, since Qt draws 0 to 0 as a busy bar.
    FUi->ProgressBar->setRange(0, std::max(count, 1));
    FUi->ProgressBar->setValue(0);
    FUi->Errors->setText("0");
    FUi->File->clear();
    show();
    QCoreApplication::processEvents();
}

void TFormVerifing::EntryReached(int index, int, const LString& sourcePath) {
    FUi->ProgressBar->setValue(index);
    FUi->File->setText(ToQString(sourcePath));
    // Painted at once rather than at the next event dispatch.
    FUi->File->repaint();
}

void TFormVerifing::ErrorCountChanged(int errors) {
    FUi->Errors->setText(QString::number(errors));
}

bool TFormVerifing::CancelRequested() {
    // Lets a click on Cancel reach its handler before the flag is read.
    QCoreApplication::processEvents();
    return FCancelled;
}

void TFormVerifing::Finished() {
    hide();
}

QString TFormVerifing::FileText() const {
    return FUi->File->text();
}

QString TFormVerifing::ErrorsText() const {
    return FUi->Errors->text();
}
