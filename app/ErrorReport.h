#pragma once

#include "base/Errors.h"

#include <exception>
#include <functional>
#include <string>

// How the headless sub-commands print an engine error on standard error:
// "file:line:column: message" (1-based; "column: message" for a typed line),
// then the source line and carets under the selected stretch.

// The source line `line` (0-based) of the file an error names, and the name
// to print for that file. False when the file cannot be read.
using SourceLookup =
    std::function<bool(const LString& file, int line, LString& text, std::string& shownName)>;

void ReportEngineError(const MError& error, const SourceLookup& lookup);
// A typed line: its column and the line itself.
void ReportLineError(const MError& error, const LString& line);
// Any other failure: "zimra: message".
void ReportFailure(const Exception& error);
// A failure from outside the program's own errors (memory, the library).
void ReportFailure(const std::exception& error);
// A line of program text on standard error.
void PrintErrorLine(const LString& text);
// A failure's message for the terminal, with the path of an operating-system
// failure in native form.
std::string FailureText(const Exception& error);

// Program text for the terminal (UTF-8).
std::string TerminalText(const LString& text);
