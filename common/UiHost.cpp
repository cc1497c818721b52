/*
 * Hands out the one user interface object the program talks to, and supplies do-nothing answers
 * for operations an implementation leaves out. UserInterface prefers the host set by SetUi, then
 * calls the function set by SetFallbackUi. With neither set it raises EInternalError, so one of
 * the two must run first.
 */
#include "common/UiHost.h"

#include "base/Errors.h"

namespace {

UiHost* installed = nullptr;
UiHost& (*fallback)() = nullptr;

} // namespace

UiHost& UserInterface() {
    if (installed)
        return *installed;
    if (!fallback)
        throw EInternalError();
    return fallback();
}

void SetUi(UiHost* host) {
    installed = host;
}

void SetFallbackUi(UiHost& (*host)()) {
    fallback = host;
}

// Implementations that have no dialog or documents keep these defaults.
LString UiHost::ChooseSaveFile(const SaveFileRequest& request) {
    return LString();
}

void UiHost::ProjectModifiedChanged(bool modified) {}

void UiHost::RenameDocuments(const LString& oldName, const LString& newName) {}

bool UiHost::FindOpenDocument(const LString& path, OpenDocument& document) {
    return false;
}

void UiHost::ShowPosition(const LString& file, int line, int column, int length) {}

void UiHost::SetConsoleCommandMode(bool on) {}

void UiHost::ProcessEvents() {}

UiHost::PasswordAnswer UiHost::AskPassword(const LString& connection, const LString& login,
                                           SecretText& password) {
    return PasswordAnswer::Unavailable;
}
void UiHost::ClearResults() {}

void UiHost::AddResult(const TPosLength& result) {}

void UiHost::ShowFirstResult() {}

void UiHost::SetAlignButtons(int alignment) {}

// The low nibble picks the table row and bits 8 to 11 the column; two-button rows repeat their
// second button. YesNo with DefaultButton2 is 0x104: row 4, column 1, so IdNo.
int MessageBoxFlags::DefaultButton(unsigned flags) {
    static const int buttons[6][3] = {
        {IdOk, IdOk, IdOk},      {IdOk, IdCancel, IdCancel}, {IdAbort, IdRetry, IdIgnore},
        {IdYes, IdNo, IdCancel}, {IdYes, IdNo, IdNo},        {IdRetry, IdCancel, IdCancel},
    };
    const unsigned type = flags & 0xF;
    const unsigned which = (flags >> 8) & 0xF;
    if (type > 5)
        return IdOk;
    return buttons[type][which > 2 ? 0 : which];
}
