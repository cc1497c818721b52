#pragma once

#include "base/LString.h"
#include "engine/Interpreter.h"

#include <vector>

// The engine runs of a compile. Both fill `output` through the device "DOC"
// and leave the engine with the console as its only device, also after an
// error.

// Compiles a macro source page: the output device, the scopes above the root
// and the module cache are reset, the library module and then the page's
// start-before-compile module run from their start (when named), and the
// page scanner copies the page, running its scripts and user tags.
// `sourceName` names the page in code objects and errors. The console is
// out of command mode meanwhile.
void CompileMacroPage(const LString& sourceName, const std::vector<LString>& lines,
                      const LString& library, const LString& startModule,
                      const Engine::CancelCheck& cancel, std::vector<LString>& output);

// Runs the label %COMPILE of the module `moduleName` into `output`. False,
// running nothing, when the module has no such label.
bool CompileModule(const LString& moduleName, const Engine::CancelCheck& cancel,
                   std::vector<LString>& output);
