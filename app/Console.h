#pragma once

#include "app/TerminalStyle.h"

#include <string_view>

// Standard error of a headless sub-command. On a terminal a job shows its
// progress on one status line and prints above it only what matters; on
// anything else every line is printed as it comes.

enum class Verbosity {
    Quiet,   // errors only
    Normal,  // on a terminal the status line, errors and warnings
    Verbose, // every file, also on a terminal
};

struct ConsoleSettings {
    Verbosity Level = Verbosity::Normal;
    ColourChoice Colour = ColourChoice::Auto;
    bool StatusLine = false; // the job may show a status line
};

// Applies the settings, looking at the two streams and the environment.
void ConfigureConsole(const ConsoleSettings& settings);

namespace Console {

Verbosity Level();
// Standard error is a terminal and the status line is in use.
bool Progressive();
// Whether a line of the job's ordinary progress (a file treated, a step) is
// printed: always with --verbose, otherwise only when not Progressive, and
// never with --quiet.
bool ShowsEveryLine();
// Whether a closing summary is printed (not with --quiet).
bool ShowsSummary();

const DiagnosticStyle& ErrorStyle();  // standard error
const DiagnosticStyle& OutputStyle(); // standard output

// Text of whole lines (each ending with a line feed) on standard error,
// above the status line.
void Error(std::string_view lines);
// The status line's text; nothing unless Progressive.
void Status(std::string_view text);
// Removes the status line.
void EndStatus();

} // namespace Console
