#pragma once

#include "base/LString.h"

// What the compile does with a project file, decided by its name.
enum class CompileKind {
    Html,        // text copy, recoded to the declared character set
    MacroSource, // .zmt: page compile
    Text,        // .css and .txt: text copy
    Module,      // .rm: its %COMPILE label writes the output
    Other,       // byte copy
};

// The kind of `path`, tested in this order: an HTML file type, then the
// extensions ZMT, CSS or TXT, and RM (without regard to case).
CompileKind CompileKindOf(const LString& path);

// The message the progress label starts with: 67 (compiling) for macro
// sources and modules, 66 (copying) for the others.
int CompileKindMessage(CompileKind kind);
