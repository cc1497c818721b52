#pragma once

#include "base/LString.h"

#include <string>
#include <vector>

// Makes (`make` true) or builds the open project without a window: one line
// per file on standard error (on a terminal the status line instead, as the
// console is set up), then a count and the elapsed time; an error is
// printed as "file:line:column: message" with the source line and a caret.
// Ctrl+C, SIGTERM and SIGHUP stop the run between commands and tags.
// Returns the exit code: 0 when every file was treated, 1 after an error,
// ExitInterrupted() after a signal.
// `failure`, when given, receives what stopped the run (the error and its
// source line, as printed), and is left alone after a complete run.
// `only`, when given, limits a make to those entries.
int CompileOpenProject(bool make, std::string* failure = nullptr,
                       const std::vector<LString>* only = nullptr);
