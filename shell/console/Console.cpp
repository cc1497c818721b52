/*
 * Runs a console inside a text editor: output is appended at the end, and Enter either runs the
 * caret's line or answers a waiting read. Input blocks in a nested event loop until KeyPress ends
 * it or closing the window aborts it. The command, input and key mode flags decide what a key
 * press does. While a line runs, command mode is off and the main window is marked busy, so keys
 * typed then serve the running commands.
 */
#include "shell/console/Console.h"

#include "base/Errors.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "shell/MainWindow.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"
#include <QKeyEvent>

#include "ui_TConsole.h"
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>

namespace {

constexpr std::string_view LineEnd = "\n\r";

} // namespace

TConsole::TConsole(TFormMain* main)
    : QWidget(main, Qt::Tool), FMain(main), FUi(std::make_unique<Ui_TConsole>()) {
    FUi->setupUi(this);
    setWindowTitle(ToQString(MesName("Console")));
    LocalizeWidget(this);
    TLEdit* edit = FUi->LEdit;
    edit->SetWordWrap(false);
    edit->SetLineNum(false);
    edit->setCursor(Qt::IBeamCursor);
    // The handler gets the character by reference; setting it to 0 keeps the editor from inserting
    // it.
    edit->OnKeyPress = [this](char& ch) { KeyPress(ch); };
    edit->installEventFilter(this);

    FPopup = new QMenu(this);
    FPopup->setObjectName("PopupMenu");
    FUi->MCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    FUi->MCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    FUi->MPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // This context ties a shortcut to the widgets its action was added to, here the popup menu, so
    // the same keys pressed in the editor do not trigger these actions.
    for (QAction* action : {FUi->MCut, FUi->MCopy, FUi->MPaste})
        action->setShortcutContext(Qt::WidgetShortcut);
    FPopup->addAction(FUi->MCut);
    FPopup->addAction(FUi->MCopy);
    FPopup->addAction(FUi->MPaste);
    FPopup->addSeparator();
    FPopup->addAction(FUi->MClear);
    LocalizeQMenu(FPopup);
    connect(FUi->MCut, &QAction::triggered, this, [edit] { edit->CutToClipboard(); });
    connect(FUi->MCopy, &QAction::triggered, this, [edit] { edit->CopyToClipboard(); });
    connect(FUi->MPaste, &QAction::triggered, this, [edit] { edit->PasteFromClipboard(); });
    connect(FUi->MClear, &QAction::triggered, this, [this] { Clear(); });
    edit->OnMouseDown = [this, edit](Qt::MouseButton button, int x, int y) {
        if (button == Qt::RightButton)
            FPopup->popup(edit->mapToGlobal(QPoint(x, y)));
    };
}

bool TConsole::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it looks for shortcuts. Accepting it makes F1 arrive here
    // as a normal key press instead of firing a shortcut elsewhere. Help opens on the KeyPress
    // alone, otherwise one press would open it twice.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                ShowHelpTopic(401, this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TConsole::~TConsole() = default;

TLEdit* TConsole::Editor() const {
    return FUi->LEdit;
}

QString TConsole::Text() const {
    return ToQString(LString(
        std::string_view(Editor()->GetText(), static_cast<size_t>(Editor()->GetTextSize()))));
}

void TConsole::Write(const LString& text) {
    if (!isVisible())
        show();
    TLEdit* edit = Editor();
    // The caret goes to the end first, so the text is appended wherever the user had left it.
    edit->SetSelStart(edit->GetTextSize());
    edit->SetSelTextBuf(text.View(), true);
}

void TConsole::Clear() {
    Editor()->SelectAll();
    Editor()->SetSelTextBuf(std::string_view(), true);
}

void TConsole::SetCommandMode(bool on) {
    // The early return matters to RunCaretLine, which sets the flag directly after an error so
    // that its later call here does not move the selection.
    if (on == FCommandMode)
        return;
    FCommandMode = on;
    if (!on)
        return;
    TLEdit* edit = Editor();
    edit->SetSelStart(edit->GetTextSize());
    // A command needs a line of its own: after output such as "Ok" the caret is not at a line
    // start, so a line end is added.
    if (edit->GetBOL(edit->GetCaret()) != edit->GetCaret())
        Write(LString(LineEnd));
}

LString TConsole::Input(bool keyMode) {
    if (!isVisible())
        show();
    raise();
    TLEdit* edit = Editor();
    edit->setFocus();
    FInputActive = true;
    FAborted = false;
    FKeyMode = keyMode;
    edit->SetConsole(true);
    // The anchor marks where the answer begins. KeyPress protects the text before it from
    // Backspace.
    FAnchor = edit->GetSelStart();
    {
        // The loop keeps the window responsive while the caller waits. FWait lets EndInput stop it
        // and is null outside a wait.
        QEventLoop wait;
        FWait = &wait;
        wait.exec();
        FWait = nullptr;
    }
    edit->SetSelLength(0);
    edit->SetConsole(false);
    // A loop ended by anything but the answer (the program quitting) gives
    // the wait up as closing the window does.
    if (FInputActive || FAborted) {
        FInputActive = false;
        FKeyMode = false;
        throw MError(11);
    }
    // The key comes back as digits: "A" gives "65".
    if (FKeyMode)
        return LString(FKeyCode);
    // The answer is the text between anchor and caret, whichever comes first: anchor 20 and caret
    // 26 give 6 characters from 20, caret 15 gives 5 characters from 15.
    const int caret = edit->GetCaret();
    const int from = std::min(FAnchor, caret);
    return LString(
        std::string_view(edit->GetText() + from, static_cast<size_t>(std::abs(caret - FAnchor))));
}

void TConsole::EndInput() {
    FInputActive = false;
    if (FWait)
        FWait->quit();
}

void TConsole::AbortInput() {
    if (!FInputActive)
        return;
    // EndInput clears FInputActive as a real answer does, so FAborted is what tells Input to raise
    // the error.
    FAborted = true;
    EndInput();
}

void TConsole::closeEvent(QCloseEvent* event) {
    AbortInput();
    event->accept();
}

void TConsole::KeyPress(char& ch) {
    TLEdit* edit = Editor();
    if (FInputActive && ch == 8 && edit->GetCaret() <= FAnchor) {
        ch = 0; // what was there before the request stays
        return;
    }
    if (FInputActive && FKeyMode) {
        // The cast keeps codes above 127 positive. Enter is then swallowed, while other characters
        // still reach the editor and show up.
        FKeyCode = static_cast<unsigned char>(ch);
        EndInput();
        if (ch == '\r')
            ch = 0;
        return;
    }
    if (ch != '\r')
        return;
    ch = 0;
    // Outside command mode Enter completes a waiting line read; with nothing waiting it is
    // dropped.
    if (!FCommandMode) {
        if (FInputActive)
            EndInput();
        return;
    }
    RunCaretLine();
}

void TConsole::RunCaretLine() {
    TLEdit* edit = Editor();
    if (FInputActive)
        return; // the waiting run owns the engine and the text
    if (FMain && FMain->EngineBusy()) {
        // A run in progress (a compile).
        Write(LString(LineEnd));
        Write(MesName("ConsoleBusy"));
        Write(LString(LineEnd));
        return;
    }
    const int start = edit->GetBOL(edit->GetSelStart());
    edit->SetSelLength(0);
    const int end = start + edit->GetLength0(start);
    const LString command(
        std::string_view(edit->GetText() + start, static_cast<size_t>(end - start)));
    int line = edit->PosToLP(start).y;
    // A command confirmed further up is copied to the end, so its output follows it. `line` then
    // points to the copy, which is where an error gets marked.
    if (end < edit->GetTextSize()) {
        edit->SetSelStart(edit->GetTextSize());
        if (edit->GetBOL(edit->GetCaret()) != edit->GetCaret())
            Write(LString(LineEnd));
        line = edit->PosToLP(edit->GetCaret()).y;
        Write(command);
    }
    if (!command.IsEmpty())
        Write(LString(LineEnd));
    // From here on Enter answers an Input call made by the commands instead of starting a second
    // run.
    SetCommandMode(false);
    if (FMain)
        FMain->SetEngineBusy(true);
    try {
        Engine::RunLine(command, [] { return UserInterface().PollBreak(); });
        Write(LString("\n\rOk"));
    } catch (const MError& error) {
        Write(LString(LineEnd));
        Write(error.Message());
        Write(LString(LineEnd));
        // An error without a file lies in the typed line, so it is selected there. The length is
        // cut at the end of the text: size 50, position 45 and length 10 select 5 characters.
        if (error.File.IsEmpty()) {
            const int at = edit->Position(line, error.Column);
            if (at >= 0) {
                edit->SetSelStart(at);
                edit->SetSelLength(std::min(error.Length, edit->GetTextSize() - at));
            }
            // Set directly, because SetCommandMode would move the caret to the end and lose the
            // marked error.
            FCommandMode = true;
        } else {
            // Error lines and columns count from 0; the message shows them from 1.
            Write(
                FormatMes(Mes(71), error.File, LString(error.Line + 1), LString(error.Column + 1)));
            Write(LString(LineEnd));
            if (FMain)
                FMain->ShowPosition(error.File, error.Line, error.Column, error.Length);
            ErrorBox(error.Message());
        }
        edit->setFocus();
    } catch (const Exception& error) {
        Write(LString(LineEnd));
        Write(error.Message());
    } catch (const std::exception& error) {
        Write(LString(LineEnd));
        Write(LString(error.what()));
    }
    // Reached after success and after the errors handled above, so the console accepts commands
    // again and the busy mark is lifted.
    SetCommandMode(true);
    if (FMain)
        FMain->SetEngineBusy(false);
}
