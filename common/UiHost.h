#pragma once

#include "base/LString.h"
#include "common/SecretText.h"
#include "platform/FileSystem.h"

// The core reaches the user only through this interface. The desktop program
// installs its implementation at start-up; the headless sub-commands use
// HeadlessUi. Later features add operations here together with both
// implementations.
class UiHost {
public:
    virtual ~UiHost() = default;

    enum class BoxKind { Error, Warning, Info };
    // A modal message box with ProgramTitle as caption.
    virtual void ShowMessage(BoxKind kind, const LString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const LString& text, bool defaultYes) = 0;
    // A message box with the Windows flags (type 0..5 in the low nibble, icon
    // 0x10/0x20/0x30/0x40, default button 0x000/0x100/0x200); returns the
    // pressed button: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
    virtual int MessageBox(const LString& text, const LString& caption, unsigned flags) = 0;

    // The console window: text appended at its end, a new line, and input of
    // one line (Enter) or one key (its character code as decimal text).
    // `atEnd` is set when no more input can come.
    virtual void ConsoleWrite(const LString& text) = 0;
    virtual void ConsoleNewLine() = 0;
    virtual LString ConsoleRead(bool oneCharacter, bool& atEnd) = 0;

    // A folder picker limited to file-system folders, starting at `start`;
    // the chosen folder as a program path, "" when cancelled.
    virtual LString BrowseForFolder(const LString& title, const LString& start) = 0;
    // Opens a file (relative names against `folder`) or a URL with the
    // desktop's associated program, shown normally. False when that failed;
    // `error` then holds the system's number for it (0 when it gives none).
    virtual bool OpenWithAssociatedProgram(const LString& target, const LString& folder,
                                           int& error) = 0;
    // The cancel poll of module labels and console commands: true when the
    // user asked to stop (the desktop takes Esc or Ctrl+C from the focused
    // control and confirms with question 9).
    virtual bool PollBreak() = 0;

    // A save-file dialog. `filter` has the form "description|masks|...";
    // `defaultExtension` (without a dot) is added to a name typed without
    // one. Returns the chosen file as a program path, "" when cancelled.
    struct SaveFileRequest {
        LString title;
        LString filter;
        LString defaultExtension;
        LString proposedName;
        LString startFolder;
        bool promptOverwrite = true;
    };
    virtual LString ChooseSaveFile(const SaveFileRequest& request);
    // The open project's modified flag changed (the main window shows it).
    virtual void ProjectModifiedChanged(bool modified);
    // Every open document called `oldName` is now called `newName`.
    virtual void RenameDocuments(const LString& oldName, const LString& newName);

    // The editor document open for the file `path` (a program path, compared
    // without regard to case after making it absolute): its current text with
    // LF line breaks, unsaved changes included, and the moment it was opened
    // or last changed. False when no document holds that file (headless:
    // always false).
    struct OpenDocument {
        LString text;
        platform::FileTime changed;
    };
    virtual bool FindOpenDocument(const LString& path, OpenDocument& document);
    // The main window opens `file` (a project file name, or a module's file)
    // and selects `length` characters from the 0-based line and column; the
    // compile shows the place of an engine error so. Headless: nothing.
    virtual void ShowPosition(const LString& file, int line, int column, int length);
    // Lets the window handle its pending events (a wait that must keep the
    // window alive calls it often). Headless: nothing.
    virtual void ProcessEvents();
    // The console's command mode: a compile turns it off while a page runs
    // and on again afterwards. Headless: nothing.
    virtual void SetConsoleCommandMode(bool on);

    // ---- dialogs and state the macro language's system names ask for

    // The colour dialog preset to `colour` (a Windows colour 0x00BBGGRR);
    // false when cancelled, else `colour` is the chosen one.
    virtual bool ChooseColor(unsigned& colour) = 0;
    // The open-file dialog with a filter "desc|masks|...", the 1-based index
    // of the filter shown first, a proposed file name, the initial folder and
    // a title (empty: the dialog's own); the chosen path, "" when cancelled.
    virtual LString ChooseFileToOpen(const LString& filter, int filterIndex,
                                     const LString& fileName, const LString& initialFolder,
                                     const LString& title) = 0;
    // A one-line input box; false when cancelled, else `value` (preset with
    // the default text) is what was entered.
    virtual bool InputQuery(const LString& caption, const LString& prompt, LString& value) = 0;
    // The project window's file choice (filter bits, title, custom filter
    // "desc|masks"); the chosen path, "" when cancelled.
    virtual LString ChooseProjectFile(int filterBits, const LString& title,
                                      const LString& customFilter) = 0;
    // The tag wizard for one tag's text and a context text: the packed list
    // of three items, or "" when the tag is not served or the user cancelled.
    virtual LString RunTagWizard(const LString& tagText, const LString& context) = 0;
    // The main window's tag case option: true for upper case.
    virtual bool TagCaseUpper() = 0;
    // The file name of the document active in the editor; false when no
    // document is active.
    virtual bool ActiveDocumentName(LString& fileName) = 0;
    // The password prompt of an FTP upload (typing masked): `connection` is
    // the connection's description, `login` "user@server". Unavailable where
    // nobody can be asked (headless).
    enum class PasswordAnswer { Ok, Cancelled, Unavailable };
    virtual PasswordAnswer AskPassword(const LString& connection, const LString& login,
                                       SecretText& password);
    // The main window's results list, which site verification and search in
    // files fill. An entry names a place (file, 0-based line and column, the
    // number of characters to select) and a text; an entry without a file has
    // no place.
    struct TPosLength {
        LString File;
        int Line = 0;
        int Column = 0;
        int Length = 0;
        LString Text;
    };
    virtual void ClearResults();
    virtual void AddResult(const TPosLength& result);
    // Opens the list at its first entry and goes to that entry's place when
    // it names a file.
    virtual void ShowFirstResult();
    // The HTML editor reports the alignment of the tag at the caret: 0 left,
    // 1 center, 2 right, 3 justify; any other value leaves every button up.
    virtual void SetAlignButtons(int alignment);
};

// The installed implementation, else the fallback (the headless one, which
// the program links in and registers before main runs).
UiHost& UserInterface();
// Installs `host` (not owned); null restores the fallback.
void SetUi(UiHost* host);
// Registers the implementation used while none is installed.
void SetFallbackUi(UiHost& (*host)());

// Windows message-box button ids and flags, kept as numbers so macro code
// written for Windows keeps working.
namespace MessageBoxFlags {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInfo = 0x40;
constexpr unsigned DefaultButton2 = 0x100, DefaultButton3 = 0x200;
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
// The button a box with these flags has as default.
int DefaultButton(unsigned flags);
} // namespace MessageBoxFlags
