/*
 * Settles once, in ConfigureConsole, how much is printed, in which style and whether there is a
 * status line, and keeps this in one shared state that the functions of Console read. The
 * existence of the StatusLine object is itself the sign that progress goes on one line: Error then
 * prints through it, and Status and EndStatus do nothing without it.
 */
#include "app/Console.h"

#include "app/StatusLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct ConsoleState {
    Verbosity Level = Verbosity::Normal;
    DiagnosticStyle ErrorStyle{false};
    DiagnosticStyle OutputStyle{false};
    std::unique_ptr<StatusLine> Line;
};

// Created on first use, so the functions also work before ConfigureConsole, with normal verbosity
// and no status line.
ConsoleState& State() {
    static ConsoleState state;
    return state;
}

void WriteError(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// Asks the terminal on each call, so a resized window gives its new width. If the call fails or
// reports 0 columns, 80 is assumed.
int ErrorWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

void ConfigureConsole(const ConsoleSettings& settings) {
    ConsoleState& state = State();
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    // The two streams are judged separately: with standard output sent to a file, the errors on
    // the terminal can still be coloured.
    const bool errorTerminal = isatty(STDERR_FILENO) == 1;
    state.Level = settings.Level;
    state.ErrorStyle =
        DiagnosticStyle(ColourWanted(settings.Colour, errorTerminal, noColour, term));
    state.OutputStyle =
        DiagnosticStyle(ColourWanted(settings.Colour, isatty(STDOUT_FILENO) == 1, noColour, term));
    const bool dumb = term && std::string_view(term) == "dumb";
    if (settings.StatusLine && errorTerminal && !dumb && settings.Level != Verbosity::Quiet)
        state.Line = std::make_unique<StatusLine>(WriteError, ErrorWidth);
    else
        state.Line.reset();
}

namespace Console {

Verbosity Level() {
    return State().Level;
}

bool Progressive() {
    return State().Line != nullptr;
}

bool ShowsEveryLine() {
    const Verbosity level = State().Level;
    return level == Verbosity::Verbose || (level == Verbosity::Normal && !Progressive());
}

bool ShowsSummary() {
    return State().Level != Verbosity::Quiet;
}

const DiagnosticStyle& ErrorStyle() {
    return State().ErrorStyle;
}

const DiagnosticStyle& OutputStyle() {
    return State().OutputStyle;
}

void Error(std::string_view lines) {
    StatusLine* line = State().Line.get();
    if (!line) {
        std::fwrite(lines.data(), 1, lines.size(), stderr);
        return;
    }
    // The status line takes one line at a time, without its line feed. "a\nb\n" gives "a" and "b";
    // the last line feed adds no empty third line.
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        line->Print(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
}

void Status(std::string_view text) {
    if (StatusLine* line = State().Line.get())
        line->Show(text);
}

void EndStatus() {
    if (StatusLine* line = State().Line.get())
        line->Clear();
}

} // namespace Console
