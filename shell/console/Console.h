#pragma once

#include "base/LString.h"

#include <QWidget>
#include <memory>

class QEventLoop;
class QMenu;
class TFormMain;
class TLEdit;
class Ui_TConsole;

// The console tool window: a line typed and confirmed with Enter runs as
// engine commands; the console device writes into it and reads lines or
// single keys from it.
class TConsole : public QWidget {
    Q_OBJECT

public:
    explicit TConsole(TFormMain* main);
    ~TConsole() override;

    // Shows the window and inserts `text` at the end (undoable).
    void Write(const LString& text);
    // Waits for a line (Enter) or one key; the key comes as its decimal
    // character code. Raises error 11 when the wait is given up (the window
    // or the program closes).
    LString Input(bool keyMode);
    void SetCommandMode(bool on);
    bool CommandMode() const { return FCommandMode; }
    bool InputActive() const { return FInputActive; }
    // Ends a waiting input with error 11.
    void AbortInput();
    // Runs the caret's line as a command, as Enter in command mode does.
    void RunCaretLine();
    void Clear();

    TLEdit* Editor() const;
    QMenu* PopupMenu() const { return FPopup; }
    QString Text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // F1 in the editor shows the console's help page, not the main window's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KeyPress(char& ch);
    void EndInput();

    TFormMain* FMain;
    std::unique_ptr<Ui_TConsole> FUi;
    QMenu* FPopup = nullptr;
    QEventLoop* FWait = nullptr;
    bool FCommandMode = true;
    bool FInputActive = false;
    bool FKeyMode = false;
    bool FAborted = false;
    int FKeyCode = 0;
    int FAnchor = 0;
};
