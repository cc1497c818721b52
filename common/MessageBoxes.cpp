/*
 * Turns a text or a message number into the final wording and passes it to the user interface
 * host, so this code draws no window itself. Error, warning and info boxes differ only in the kind
 * given to Show; questions go to the host directly because they return an answer.
 */
#include "common/MessageBoxes.h"

#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"

namespace {

void Show(UiHost::BoxKind kind, const LString& text) {
    UserInterface().ShowMessage(kind, text);
}

} // namespace

void ErrorBox(const LString& text) {
    Show(UiHost::BoxKind::Error, text);
}

// Without arguments the message is not formatted, so a "%1" or "%n" in it would appear literally.
void ErrorBox(int number) {
    Show(UiHost::BoxKind::Error, Mes(number));
}

// Formatting happens before the box is shown, so a malformed message raises EDos and no box
// appears.
void ErrorBox(int number, const LString& a1) {
    Show(UiHost::BoxKind::Error, FormatMes(number, a1));
}

void ErrorBox(int number, const LString& a1, const LString& a2) {
    Show(UiHost::BoxKind::Error, FormatMes(number, a1, a2));
}

void WarningBox(const LString& text) {
    Show(UiHost::BoxKind::Warning, text);
}

void WarningBox(int number) {
    Show(UiHost::BoxKind::Warning, Mes(number));
}

void WarningBox(int number, const LString& a1) {
    Show(UiHost::BoxKind::Warning, FormatMes(number, a1));
}

void InfoBox(const LString& text) {
    Show(UiHost::BoxKind::Info, text);
}

void InfoBox(int number) {
    Show(UiHost::BoxKind::Info, Mes(number));
}

void InfoBox(int number, const LString& a1) {
    Show(UiHost::BoxKind::Info, FormatMes(number, a1));
}

bool AskYesNo(const LString& text, bool defaultYes) {
    return UserInterface().AskYesNo(text, defaultYes);
}

bool AskYesNo(int number, bool defaultYes) {
    return UserInterface().AskYesNo(Mes(number), defaultYes);
}

// `a1` fills %1 of the question, under the same formatting rules as the boxes.
bool AskYesNo(int number, const LString& a1, bool defaultYes) {
    return UserInterface().AskYesNo(FormatMes(number, a1), defaultYes);
}
