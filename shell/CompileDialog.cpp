/*
 * Shows a compile run in a dialog and gathers button, key and close presses in one flag, FPressed.
 * During the run TakeCancelPress handles waiting events and takes the flag; afterwards
 * WaitForButton blocks in its own event loop until a press. RunStarted comes first because it
 * clears what the last run left, and RunSucceeded or RunFailed drops a late Cancel press so that
 * it does not count as Ok.
 */
#include "shell/CompileDialog.h"

#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "shell/WidgetLocalize.h"
#include "ui_TFCompile.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

namespace {

// Events are handled at most this often while a run polls.
constexpr auto PumpInterval = std::chrono::milliseconds(25);

} // namespace

TFCompile::TFCompile(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui_TFCompile>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    setModal(false);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, [this] { PressButton(); });
    FUi->BtnCancel->installEventFilter(this);
}

TFCompile::~TFCompile() = default;

bool TFCompile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->BtnCancel && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        FUi->BtnCancel->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFCompile::closeEvent(QCloseEvent* event) {
    // Closing the window is pressing its button.
    PressButton();
    // Ignoring the event keeps the window open; the owner of the run hides it through Hide.
    event->ignore();
}

void TFCompile::PressButton() {
    FPressed = true;
    if (FWaiting)
        FWaiting->quit();
}

void TFCompile::SetLabelBold(bool bold) {
    QFont font = FUi->Name->font();
    font.setBold(bold);
    FUi->Name->setFont(font);
}

void TFCompile::RunStarted() {
    FPressed = false;
    SetLabelBold(false);
    FUi->Name->clear();
    FUi->BtnCancel->setText(ToQString(MesName("BtnCancel")));
    show();
    raise();
    FUi->BtnCancel->setFocus();
    QCoreApplication::processEvents();
}

void TFCompile::ShowLabel(const LString& text) {
    FUi->Name->setText(ToQString(text));
    // Painted at once, because the run may not return to the event loop before the next label.
    FUi->Name->repaint();
}

bool TFCompile::TakeCancelPress() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPump >= PumpInterval) {
        FLastPump = now;
        QCoreApplication::processEvents();
    }
    const bool pressed = FPressed;
    FPressed = false;
    return pressed;
}

void TFCompile::RunSucceeded(const LString& text) {
    FUi->Name->setText(ToQString(text));
    FUi->BtnCancel->setText(QStringLiteral("Ok"));
    FPressed = false;
}

void TFCompile::RunFailed(const Exception&, const LString& text) {
    SetLabelBold(true);
    QString shown = ToQString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FUi->Name->setText(shown);
    FUi->BtnCancel->setText(QStringLiteral("Ok"));
    FPressed = false;
    show();
    raise();
}

void TFCompile::WaitForButton() {
    // A hidden dialog has no button to press, so waiting for one would not end.
    if (FPressed || !isVisible()) {
        FPressed = false;
        return;
    }
    QEventLoop loop;
    // The loop lives on the stack, so the pointer is valid only while exec runs and is cleared
    // right after it.
    FWaiting = &loop;
    loop.exec();
    FWaiting = nullptr;
    FPressed = false;
}

void TFCompile::Hide() {
    hide();
}

QString TFCompile::LabelText() const {
    return FUi->Name->text();
}

bool TFCompile::LabelIsBold() const {
    return FUi->Name->font().bold();
}

QString TFCompile::ButtonText() const {
    return FUi->BtnCancel->text();
}
