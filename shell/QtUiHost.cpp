/*
 * Carries out the program's user-interface requests with Qt: message boxes, file, folder and
 * colour dialogs, console traffic and the break check of long runs. Requests about documents,
 * results or the console go on to the main window in FMain; while that is null they do nothing or
 * give a fallback answer. A long run calls PollBreak repeatedly, which pumps events, and the
 * filter installed on the application notes break keys for it in FBreakPressed. Paths are
 * converted between the program's form and Qt's at the edge of the file dialogs.
 */
#include "shell/QtUiHost.h"
#include "shell/project/NewDialogs.h"
#include "shell/project/ProjectWindow.h"

#include "base/CodePage.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "shell/MainWindow.h"
#include "shell/console/Console.h"
#include "shell/documents/MText.h"
#include "shell/publish/PublishDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

// Null when no window of the program is active; a dialog then opens without a parent.
QWidget* BoxParent() {
    return QApplication::activeWindow();
}

QString Title() {
    return ToQString(ProgramTitle());
}

// An empty folder stays empty, which lets the Qt dialogs start in the current directory.
QString NativeFolder(const LString& folder) {
    return folder.IsEmpty() ? QString() : ToNativeDisplayPath(folder);
}

// The poll pumps events at most this often.
constexpr auto PollInterval = std::chrono::milliseconds(30);

} // namespace

QtUiHost::QtUiHost() {
    qApp->installEventFilter(this);
}

QtUiHost::~QtUiHost() {
    // qApp is null once the application object is gone, and then there is nothing left to
    // unregister from.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Notes Esc or Ctrl+C and does not swallow it: the key still reaches the widget it was meant for.
// FLastPollCall tells whether a run is going, so a key more than a second after the last poll is
// ignored.
bool QtUiHost::eventFilter(QObject* watched, QEvent* event) {
    // Only keys pressed while a run polls count.
    if (event->type() == QEvent::KeyPress &&
        std::chrono::steady_clock::now() - FLastPollCall < std::chrono::seconds(1)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape ||
            (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)))
            FBreakPressed = true;
    }
    return QObject::eventFilter(watched, event);
}

void QtUiHost::ShowMessage(BoxKind kind, const LString& text) {
    // Any kind other than Error and Warning gets the information icon.
    const QMessageBox::Icon icon = kind == BoxKind::Error     ? QMessageBox::Critical
                                   : kind == BoxKind::Warning ? QMessageBox::Warning
                                                              : QMessageBox::Information;
    QMessageBox box(icon, Title(), ToQString(text), QMessageBox::Ok, BoxParent());
    box.setObjectName("MessageBox");
    box.exec();
}

// Closing the question without choosing counts as No, even when Yes is the default button.
bool QtUiHost::AskYesNo(const LString& text, bool defaultYes) {
    using namespace MessageBoxFlags;
    return MessageBox(text, ProgramTitle(),
                      YesNo | IconQuestion | (defaultYes ? 0u : DefaultButton2)) == IdYes;
}

// `flags` packs several choices: the low four bits pick the button set and the next four the icon.
// The result is the Id value of the button, not Qt's own button code.
int QtUiHost::MessageBox(const LString& text, const LString& caption, unsigned flags) {
    using namespace MessageBoxFlags;
    QMessageBox box(BoxParent());
    box.setObjectName("MessageBox");
    box.setWindowTitle(caption.IsEmpty() ? Title() : ToQString(caption));
    box.setText(ToQString(text));
    switch (flags & 0xF0) {
    case IconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case IconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case IconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case IconInfo:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Button> buttons;
    switch (flags & 0xF) {
    case OkCancel:
        buttons = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
        break;
    case AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, IdAbort},
                   {QMessageBox::Retry, IdRetry},
                   {QMessageBox::Ignore, IdIgnore}};
        break;
    case YesNoCancel:
        buttons = {
            {QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
        break;
    case YesNo:
        buttons = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
        break;
    case RetryCancel:
        buttons = {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
        break;
    // An unknown set still gets an OK button, so the list is never empty and front() below is
    // valid.
    default:
        buttons = {{QMessageBox::Ok, IdOk}};
        break;
    }
    const int defaultId = MessageBoxFlags::DefaultButton(flags);
    for (const Button& b : buttons) {
        box.addButton(b.button);
        if (b.id == defaultId)
            box.setDefaultButton(b.button);
    }
    const int pressed = box.exec();
    for (const Button& b : buttons)
        if (b.button == pressed)
            return b.id;
    // Closed by Esc or the window's close button.
    for (const Button& b : buttons)
        if (b.id == IdCancel || b.id == IdNo)
            return b.id;
    // A set with neither Cancel nor No answers with its first button, such as Abort for
    // Abort/Retry/Ignore.
    return buttons.front().id;
}

void QtUiHost::ConsoleWrite(const LString& text) {
    // The text is kept here even without a main window to show it.
    FConsole += text;
    if (FMain)
        FMain->Console()->Write(text);
}

void QtUiHost::ConsoleNewLine() {
    FConsole += '\n';
    if (FMain)
        FMain->Console()->Write(LString("\n\r"));
}

// Without a main window nobody can type, so the caller gets empty text with atEnd set instead of
// waiting.
LString QtUiHost::ConsoleRead(bool oneCharacter, bool& atEnd) {
    atEnd = !FMain;
    if (!FMain)
        return LString();
    return FMain->Console()->Input(oneCharacter);
}

void QtUiHost::SetConsoleCommandMode(bool on) {
    if (FMain)
        FMain->Console()->SetCommandMode(on);
}

LString QtUiHost::BrowseForFolder(const LString& title, const LString& start) {
    const QString folder = QFileDialog::getExistingDirectory(
        BoxParent(), ToQString(title), NativeFolder(start),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    return folder.isEmpty() ? LString() : FromNativeDisplayPath(folder);
}

bool QtUiHost::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// False comes with a reason in `error`; it is reset first so that an old value cannot be taken for
// one.
bool QtUiHost::OpenWithAssociatedProgram(const LString& target, const LString& folder, int& error) {
    error = 0;
    const QString text = ToQString(target);
    QUrl url;
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("mailto:")))
        url = QUrl(text);
    else {
        // Anything without a scheme is a file path, and a relative one is taken from `folder` when
        // that is given.
        LString path = target;
        if (!platform::IsAbsoluteProgramPath(path) && !folder.IsEmpty())
            path = platform::JoinPath(folder, path);
        path = platform::AbsoluteProgramPath(path);
        // Exists may report no reason for a plain missing file; the code is then filled in so that
        // failure does not return with 0.
        if (!platform::Exists(path, &error)) {
            if (error == 0)
                error = platform::ErrorFileNotFound;
            return false;
        }
        url = QUrl::fromLocalFile(QString::fromStdString(platform::NativePath(path)));
    }
    if (!OpenUrl(url)) {
        // Qt reports only success or failure here, so one fixed code stands for every cause.
        error = platform::ErrorFileNotFound;
        return false;
    }
    return true;
}

// Uses two times: FLastPollCall moves on every call and shows that a run is active, while
// FLastPoll moves only when events are pumped. Polls 10 ms apart therefore pump on about every
// third call.
bool QtUiHost::PollBreak() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPollCall >= std::chrono::seconds(1))
        FBreakPressed = false; // a new run: earlier keys were not meant for it
    // Must be set before the events are pumped: the event filter compares against it, and on the
    // first poll of a run it would otherwise drop a break key handled in that pump.
    FLastPollCall = now;
    if (now - FLastPoll >= PollInterval) {
        FLastPoll = now;
        // Handlers of the program's windows can run inside this call, in the middle of the run
        // that polls.
        QCoreApplication::processEvents();
    }
    if (!FBreakPressed)
        return false;
    // Cleared before the question, so a run that continues after No does not ask again for the
    // same key press.
    FBreakPressed = false;
    return AskYesNo(Mes(9), false);
}

void QtUiHost::ProcessEvents() {
    // Returns when no events are pending or after about 20 ms, so a steady flow of events cannot
    // hold the caller.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Turns a "description|masks|..." list into Qt filters, one for each pair. "Pages
// (*.htm;*.html)|*.htm;*.html" becomes "Pages (*.htm *.html)": the masks already in the
// description are cut off so that they do not appear twice. A last description without masks is
// skipped.
QStringList QtUiHost::NameFilters(const LString& filter) {
    QStringList result;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        const int open = description.lastIndexOf(QLatin1String(" ("));
        if (open > 0)
            description.truncate(open);
        result << description + QLatin1String(" (") + masks + QLatin1Char(')');
    }
    return result;
}

// Returns an empty string when the dialog is cancelled.
LString QtUiHost::ChooseSaveFile(const SaveFileRequest& request) {
    QFileDialog dialog(BoxParent(), ToQString(request.title), NativeFolder(request.startFolder));
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    dialog.setNameFilters(NameFilters(request.filter));
    // Qt adds this suffix only to a name entered without one.
    if (!request.defaultExtension.IsEmpty())
        dialog.setDefaultSuffix(ToQString(request.defaultExtension).toLower());
    if (!request.proposedName.IsEmpty())
        dialog.selectFile(ToQString(request.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return LString();
    return FromNativeDisplayPath(dialog.selectedFiles().first());
}

// The window is told only that something changed; the new value is not passed on.
void QtUiHost::ProjectModifiedChanged(bool modified) {
    if (FMain)
        FMain->UpdateSaveState();
}

void QtUiHost::RenameDocuments(const LString& oldName, const LString& newName) {
    if (FMain)
        FMain->RenameDocuments(oldName, newName);
}

// Gives the text as it stands in the editor, including unsaved edits. `document` is untouched when
// the file is not open.
bool QtUiHost::FindOpenDocument(const LString& path, OpenDocument& document) {
    MText* found = FMain ? FMain->FindDocument(path) : nullptr;
    if (!found)
        return false;
    document.text = found->Editor->Text();
    document.changed = found->ChangeTime;
    return true;
}

void QtUiHost::ShowPosition(const LString& file, int line, int column, int length) {
    if (FMain)
        FMain->ShowPosition(file, line, column, length);
}

// The colour holds red in the lowest byte, then green, then blue: 0x0080FF is red 255, green 128,
// blue 0. Cancelling leaves it unchanged.
bool QtUiHost::ChooseColor(unsigned& colour) {
    const QColor initial(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen =
        QColorDialog::getColor(initial, BoxParent(), QString(), QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return false;
    colour = static_cast<unsigned>(chosen.red()) | (static_cast<unsigned>(chosen.green()) << 8) |
             (static_cast<unsigned>(chosen.blue()) << 16);
    return true;
}

LString QtUiHost::ChooseFileToOpen(const LString& filter, int filterIndex, const LString& fileName,
                                   const LString& initialFolder, const LString& title) {
    QFileDialog dialog(BoxParent(), ToQString(title), NativeFolder(initialFolder));
    dialog.setObjectName("OpenDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1, so 2 selects filters[1]; a value outside the list keeps the
    // dialog's own choice.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (!fileName.IsEmpty())
        dialog.selectFile(ToQString(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return LString();
    return FromNativeDisplayPath(dialog.selectedFiles().first());
}

// `value` supplies the initial text and changes only on OK, where an empty entry is also accepted.
bool QtUiHost::InputQuery(const LString& caption, const LString& prompt, LString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(BoxParent(), ToQString(caption), ToQString(prompt),
                                               QLineEdit::Normal, ToQString(value), &ok);
    if (!ok)
        return false;
    value = FromQString(text);
    return true;
}

LString QtUiHost::ChooseProjectFile(int filterBits, const LString& title,
                                    const LString& customFilter) {
    // The leading :: is needed to reach the free function; without it the name would find this
    // method.
    return ::ChooseProjectFile(BoxParent(), filterBits, title, customFilter);
}

LString QtUiHost::RunTagWizard(const LString& tagText, const LString& context) {
    return RunTagWizardDialog(BoxParent(), tagText, context);
}

bool QtUiHost::TagCaseUpper() {
    // Without a main window the configuration decides, with upper case as the default.
    return FMain ? FMain->TagCaseUpper() : GetConfigBool("TagCaseUpper", true);
}

bool QtUiHost::ActiveDocumentName(LString& fileName) {
    MText* active = FMain ? FMain->ActiveDocument() : nullptr;
    if (!active)
        return false;
    fileName = active->FileName;
    return true;
}

// `password` is written only when the answer is Ok.
UiHost::PasswordAnswer QtUiHost::AskPassword(const LString& connection, const LString& login,
                                             SecretText& password) {
    TFormPasswordQuery query(connection, login, BoxParent());
    if (query.exec() != QDialog::Accepted)
        return PasswordAnswer::Cancelled;
    password = query.Password();
    return PasswordAnswer::Ok;
}

void QtUiHost::ClearResults() {
    if (FMain)
        FMain->ClearResults();
}

void QtUiHost::AddResult(const TPosLength& result) {
    if (FMain)
        FMain->AddResult(result);
}

// Results are numbered from 0.
void QtUiHost::ShowFirstResult() {
    if (FMain)
        FMain->GoToResult(0);
}

void QtUiHost::SetAlignButtons(int alignment) {
    if (FMain)
        FMain->SetAlignButtons(alignment);
}
