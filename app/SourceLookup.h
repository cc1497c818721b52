#pragma once

#include "app/ErrorReport.h"

#include <string>
#include <vector>

// The source lookup of a headless run: `mainFile` (the file name the engine
// gives the page or module that was run, with `mainLines`) is shown as
// `mainShown`, as is an error without a file; other files are modules, read
// from their folders and shown by their native paths.
SourceLookup MakeSourceLookup(LString mainFile, std::string mainShown,
                              std::vector<LString> mainLines);
