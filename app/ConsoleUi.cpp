/*
 * Answers the program's message boxes without waiting for a user: the text goes to the console and
 * a question gets its default answer. Quiet mode suppresses the text but not the answer.
 */
#include "app/ConsoleUi.h"

#include "app/Console.h"
#include "app/ErrorReport.h"

#include <string>

void ConsoleUi::ShowMessage(BoxKind kind, const LString& text) {
    if (kind != BoxKind::Error && Console::Level() == Verbosity::Quiet)
        return;
    // Indexed by the numeric value of the kind, so the order must follow that of BoxKind.
    static const char* const prefixes[] = {"error: ", "warning: ", ""};
    Console::Error(
        Console::ErrorStyle().Message(prefixes[static_cast<int>(kind)] + TerminalText(text)) +
        "\n");
}

bool ConsoleUi::AskYesNo(const LString& text, bool defaultYes) {
    if (Console::Level() != Verbosity::Quiet)
        Console::Error(TerminalText(text) + (defaultYes ? " [yes]\n" : " [no]\n"));
    return defaultYes;
}

int ConsoleUi::MessageBox(const LString& text, const LString& caption, unsigned flags) {
    if (Console::Level() != Verbosity::Quiet)
        Console::Error((caption.IsEmpty() ? std::string() : TerminalText(caption) + ": ") +
                       TerminalText(text) + "\n");
    return MessageBoxFlags::DefaultButton(flags);
}
