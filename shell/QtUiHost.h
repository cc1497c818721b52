#pragma once

#include "common/UiHost.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class TFormMain;
class QUrl;

// The user interface of the desktop program: message boxes with
// ProgramTitle as caption, the file, folder, colour and input dialogs, the
// cancel poll (Esc or Ctrl+C, seen by an event filter on the application),
// and everything the main window answers (documents, results list, places).
class QtUiHost : public QObject, public UiHost {
    Q_OBJECT

public:
    QtUiHost();
    ~QtUiHost() override;

    // The main window that answers for documents and lists (not owned).
    void SetMainWindow(TFormMain* window) { FMain = window; }

    void ShowMessage(BoxKind kind, const LString& text) override;
    bool AskYesNo(const LString& text, bool defaultYes) override;
    int MessageBox(const LString& text, const LString& caption, unsigned flags) override;

    // The main window's console; without a main window output is only kept
    // and no input comes.
    void ConsoleWrite(const LString& text) override;
    void ConsoleNewLine() override;
    LString ConsoleRead(bool oneCharacter, bool& atEnd) override;
    void SetConsoleCommandMode(bool on) override;
    const LString& ConsoleText() const { return FConsole; }

    LString BrowseForFolder(const LString& title, const LString& start) override;
    bool OpenWithAssociatedProgram(const LString& target, const LString& folder,
                                   int& error) override;
    bool PollBreak() override;
    void ProcessEvents() override;

    LString ChooseSaveFile(const SaveFileRequest& request) override;
    void ProjectModifiedChanged(bool modified) override;
    void RenameDocuments(const LString& oldName, const LString& newName) override;
    bool FindOpenDocument(const LString& path, OpenDocument& document) override;
    void ShowPosition(const LString& file, int line, int column, int length) override;

    bool ChooseColor(unsigned& colour) override;
    LString ChooseFileToOpen(const LString& filter, int filterIndex, const LString& fileName,
                             const LString& initialFolder, const LString& title) override;
    bool InputQuery(const LString& caption, const LString& prompt, LString& value) override;
    LString ChooseProjectFile(int filterBits, const LString& title,
                              const LString& customFilter) override;
    LString RunTagWizard(const LString& tagText, const LString& context) override;
    bool TagCaseUpper() override;
    bool ActiveDocumentName(LString& fileName) override;
    PasswordAnswer AskPassword(const LString& connection, const LString& login,
                               SecretText& password) override;
    void ClearResults() override;
    void AddResult(const TPosLength& result) override;
    void ShowFirstResult() override;
    void SetAlignButtons(int alignment) override;

    // "desc|masks|desc|masks" as the name filters of a QFileDialog.
    static QStringList NameFilters(const LString& filter);
    // Opens a URL with the desktop's program (QDesktopServices); tests
    // replace it.
    virtual bool OpenUrl(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormMain* FMain = nullptr;
    LString FConsole;
    bool FBreakPressed = false;
    std::chrono::steady_clock::time_point FLastPoll;
    std::chrono::steady_clock::time_point FLastPollCall;
};
