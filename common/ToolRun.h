#pragma once

#include "base/LString.h"
#include "common/ToolRecord.h"

#include <array>
#include <functional>
#include <vector>

// The eight texts %1 .. %8 of a tool's program, start folder, command line
// and result name.
using ToolArguments = std::array<LString, 8>;

// Expands the placeholders with the program's message formatter and exactly
// the eight arguments. A text naming %9 or above, or a "!...!" format after a
// placeholder, or one the formatter refuses, stays as written. `used`, when
// given, receives the numbers (1..8) of the placeholders the text names.
LString ExpandPlaceholders(const LString& text, const ToolArguments& arguments,
                           std::vector<int>* used = nullptr);

// True for a program that is a command shell (sh, bash, dash, ...), by the
// name after its last folder separator.
bool IsShellProgram(const LString& program);

// Raises an Exception with message 52 naming the first value of `used` that
// holds a shell metacharacter (& | ; < > $ ` " ' and line breaks).
void RefuseShellMetacharacters(const ToolArguments& arguments, const std::vector<int>& used);

// What running a tool needs from the program around it. Folders are program
// paths; the placeholders receive their native form.
struct ToolEnvironment {
    LString ProjectFolder;
    LString DestFolder;
    bool ViewWithoutCompiling = false;
    // Save every open document before a tool works on a source file.
    std::function<void()> SaveAll;
    // Compiles the project and gives the output name of the document (a
    // program path); empty ends the command.
    std::function<LString(const LString& document)> Compile;
    // The output name of a document, by which the default viewer is chosen.
    std::function<LString(const LString& document)> OutputName;
    // Opens a file or URL with the desktop's program, in a folder.
    std::function<void(const LString& target, const LString& folder)> OpenAssociated;
    // Called while a captured tool runs, so the window stays alive.
    std::function<void()> Poll;
};

// The arguments for a document (a program path, absolute or relative to the
// project folder) before the mode is known: %2 and %4 empty, %6 the
// destination folder.
ToolArguments DocumentArguments(const LString& document, const ToolEnvironment& environment);
// The arguments of a tool that works on no file: %7 and %8 only.
ToolArguments NoFileArguments();

// Runs tool `number` (0: the default viewer chosen by the output name's
// extension; n: record n-1) on `document`. Failures raise; a missing file or
// folder carries message 102 as additional text.
void RunTool(const std::vector<ToolRecord>& tools, int number, const LString& document,
             const ToolEnvironment& environment);
// Starts a tool of kind 0 at once, without waiting.
void RunToolWithoutDocument(const ToolRecord& tool, const ToolEnvironment& environment);
