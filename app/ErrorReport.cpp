/*
 * Turns errors into text on standard error. An engine error gets a place in front of its message
 * and, when the lookup can supply the source line, that line with carets under the faulty stretch;
 * other failures get the program's name as their place. Program text goes through TerminalText,
 * because messages and source lines are held in the current code page while the terminal gets
 * UTF-8. FailureText also swaps the path at the end of an operating-system message for its shell
 * form.
 */
#include "app/ErrorReport.h"

#include "app/Console.h"
#include "app/ShownPath.h"
#include "base/CodePage.h"

#include <algorithm>
#include <string>

namespace {

// The line as shown under the message: control bytes other than tabs become
// spaces so the caret line stays aligned.
LString Printable(const LString& line) {
    LString shown(line);
    char* bytes = shown.MutableData();
    for (int i = 0; i < shown.Length(); ++i)
        if (static_cast<unsigned char>(bytes[i]) < 32 && bytes[i] != '\t')
            bytes[i] = ' ';
    return shown;
}

// The line and carets under `length` bytes from `column`.
void PrintLineAndCarets(const LString& line, int column, int length) {
    const LString shown = Printable(line);
    std::string carets;
    // Clamping keeps the loop below inside the shown line even when the error's column lies beyond
    // it.
    column = std::clamp(column, 0, shown.Length());
    // Tabs are repeated in the caret line so that both lines expand alike: for a line of a tab and
    // "x=1", column 2 gives a tab, one space and then the caret under "=".
    for (int i = 0; i < column; ++i)
        carets += shown.Data()[i] == '\t' ? '\t' : ' ';
    // At least one caret is printed, even for an error at the very end of the line: column 5 of a
    // 5-byte line leaves 0 bytes, and the inner max raises the upper bound to 1. Without it the
    // upper bound would fall below the lower one, which std::clamp does not allow.
    length = std::clamp(length, 1, std::max(1, shown.Length() - column));
    carets.append(static_cast<size_t>(length), '^');
    Console::Error(TerminalText(shown) + "\n" + Console::ErrorStyle().Carets(carets) + "\n");
}

void PrintLocated(const std::string& place, const std::string& message) {
    Console::Error(Console::ErrorStyle().Located(place, message) + "\n");
}

} // namespace

std::string TerminalText(const LString& text) {
    return CodePage::Current().ToUtf8(text.View());
}

void ReportLineError(const MError& error, const LString& line) {
    PrintLocated(std::to_string(error.Column + 1), TerminalText(error.Message()));
    PrintLineAndCarets(line, error.Column, error.Length);
}

void ReportEngineError(const MError& error, const SourceLookup& lookup) {
    const std::string message = TerminalText(error.Message());
    LString text;
    // The engine's own name for the file is the starting value; the lookup may replace it, and an
    // empty lookup leaves it as it is.
    std::string shownName = TerminalText(error.File);
    const bool haveLine = lookup && lookup(error.File, error.Line, text, shownName);
    // Without a file the line and column are dropped, and so is any source text found; only a name
    // supplied by the lookup is still printed.
    if (error.File.IsEmpty()) {
        if (shownName.empty())
            Console::Error(Console::ErrorStyle().Message(message) + "\n");
        else
            PrintLocated(shownName, message);
        return;
    }
    PrintLocated(shownName + ":" + std::to_string(error.Line + 1) + ":" +
                     std::to_string(error.Column + 1),
                 message);
    if (haveLine)
        PrintLineAndCarets(text, error.Column, error.Length);
}

void ReportFailure(const Exception& error) {
    PrintLocated("zimra", FailureText(error));
}

void ReportFailure(const std::exception& error) {
    PrintLocated("zimra", error.what());
}

void PrintErrorLine(const LString& text) {
    Console::Error(Console::ErrorStyle().Message(TerminalText(text)) + "\n");
}

std::string FailureText(const Exception& error) {
    const LString& message = error.Message();
    const auto* failure = dynamic_cast<const EDos*>(&error);
    if (failure == nullptr)
        return TerminalText(message);
    // The path of an operating-system failure as the shell names it, not in
    // the program's own form.
    const LString& subject = failure->Subject();
    // The ending is replaced only when the message really ends with the subject, since the cut
    // below goes by length alone. A subject with " -> " in it is not treated as one path, and the
    // message is shown unchanged.
    if (subject.IsEmpty() || subject[1] != '\\' || subject.Pos(" -> ") > 0 ||
        !message.View().ends_with(subject.View()))
        return TerminalText(message);
    const std::string_view view = message.View();
    // A 30-byte message ending in a 12-byte subject keeps its first 18 bytes, and ShownPath
    // supplies the rest.
    const std::string_view description = view.substr(0, view.size() - subject.View().size());
    return TerminalText(LString(description)) + ShownPath().Of(subject);
}
