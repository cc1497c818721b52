/*
 * Answers the program's user-interface requests through three C streams. Messages and questions go
 * to the error stream, console text to the output stream, and console reads come from the input
 * stream. No question waits for input: it is printed and its default answer returned, while
 * dialogs return an empty string or false as if cancelled. A static initializer registers this
 * interface as the fallback, so it needs no explicit installation.
 */
#include "app/HeadlessUi.h"

#include "base/CodePage.h"
#include "common/Config.h"
#include "platform/Interrupt.h"

#include <string>

namespace {

// The object is created at the first call, so registering the function during static
// initialization does not yet build it.
UiHost& Headless() {
    static HeadlessUi headless;
    return headless;
}

// Whatever links this file talks to the user through standard streams until
// it installs a window.
const bool fallbackRegistered = (SetFallbackUi(&Headless), true);

} // namespace

void HeadlessUi::Print(std::FILE* stream, const LString& text) {
    const std::string utf8 = CodePage::Current().ToUtf8(text.View());
    // Written by length, so a zero byte inside the text does not cut it short.
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void HeadlessUi::ShowMessage(BoxKind kind, const LString& text) {
    // Indexed by the numeric value of BoxKind, so the order here must follow the enumerators, and
    // a new kind needs an entry of its own.
    static const char* const prefixes[] = {"error: ", "warning: ", ""};
    std::fputs(prefixes[static_cast<int>(kind)], FErr);
    Print(FErr, text);
    std::fputc('\n', FErr);
    std::fflush(FErr);
}

bool HeadlessUi::AskYesNo(const LString& text, bool defaultYes) {
    Print(FErr, text);
    // The answer taken is printed after the question, so the output shows how the run went on.
    std::fputs(defaultYes ? " [yes]\n" : " [no]\n", FErr);
    std::fflush(FErr);
    return defaultYes;
}

int HeadlessUi::MessageBox(const LString& text, const LString& caption, unsigned flags) {
    if (!caption.IsEmpty()) {
        Print(FErr, caption);
        std::fputs(": ", FErr);
    }
    Print(FErr, text);
    std::fputc('\n', FErr);
    std::fflush(FErr);
    // The flags that describe the buttons also tell which one is the default, and that one counts
    // as pressed.
    return MessageBoxFlags::DefaultButton(flags);
}

void HeadlessUi::ConsoleWrite(const LString& text) {
    Print(FOut, text);
}

void HeadlessUi::ConsoleNewLine() {
    std::fputc('\n', FOut);
}

LString HeadlessUi::ConsoleRead(bool oneCharacter, bool& atEnd) {
    // A prompt written without a newline may still sit in the buffer, so it is pushed out before
    // the read blocks.
    std::fflush(FOut);
    atEnd = false;
    if (oneCharacter) {
        const int c = std::fgetc(FIn);
        if (c == EOF) {
            atEnd = true;
            return LString();
        }
        return LString(c);
    }
    std::string line;
    int c;
    // The newline is consumed but not stored. The result of fgetc stays an int until after the EOF
    // test, so that byte 255 is not mistaken for the end.
    while ((c = std::fgetc(FIn)) != EOF && c != '\n')
        line += static_cast<char>(c);
    // A last line without a newline is still returned as a line: "abc" at the end of the input
    // gives "abc" with atEnd false, and only the next read reports the end. An empty line ended by
    // a newline is not the end either.
    if (c == EOF && line.empty())
        atEnd = true;
    // Lines ending in CR LF lose the CR as well, so "abc\r\n" reads as "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return LString(CodePage::Current().FromUtf8(line));
}

LString HeadlessUi::BrowseForFolder(const LString& title, const LString& start) {
    return LString();
}

bool HeadlessUi::OpenWithAssociatedProgram(const LString& target, const LString& folder,
                                           int& error) {
    // Failure is told by the return value alone; no system error code goes with it.
    error = 0;
    return false;
}

bool HeadlessUi::PollBreak() {
    // The interrupt is left pending, so later polls and the choice of exit status can still see
    // it.
    return platform::InterruptPending();
}

bool HeadlessUi::ChooseColor(unsigned& colour) {
    return false;
}

LString HeadlessUi::ChooseFileToOpen(const LString& filter, int filterIndex,
                                     const LString& fileName, const LString& initialFolder,
                                     const LString& title) {
    return LString();
}

bool HeadlessUi::InputQuery(const LString& caption, const LString& prompt, LString& value) {
    return false;
}

LString HeadlessUi::ChooseProjectFile(int filterBits, const LString& title,
                                      const LString& customFilter) {
    return LString();
}

LString HeadlessUi::RunTagWizard(const LString& tagText, const LString& context) {
    return LString();
}

bool HeadlessUi::TagCaseUpper() {
    return GetConfigBool("TagCaseUpper", true);
}

bool HeadlessUi::ActiveDocumentName(LString& fileName) {
    return false;
}

void HeadlessUi::ClearResults() {
    FResults.clear();
}

void HeadlessUi::AddResult(const TPosLength& result) {
    // Results pile up in call order until ClearResults; nothing is printed here.
    FResults.push_back(result);
}
