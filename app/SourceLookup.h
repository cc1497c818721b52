#pragma once

#include "app/ErrorReport.h"

#include <string>
#include <string_view>
#include <vector>

// The source lookup of a headless run: `mainFile` (the file name the engine
// gives the page or module that was run, with `mainLines`) is shown as
// `mainShown`, as is an error without a file; other files are modules, read
// from their folders and shown by their native paths.
SourceLookup MakeSourceLookup(LString mainFile, std::string mainShown,
                              std::vector<LString> mainLines);

// A module's code is named by its file name, name + ".RM" (in any case):
// true with the name in `module` for such a file name.
bool ModuleNameOf(std::string_view fileName, LString& module);
// Line `line` (0-based) of the file `path`; false when the file cannot be
// read or has no such line.
bool ReadSourceLine(const LString& path, int line, LString& text);
