#pragma once

#include "base/LString.h"

#include <vector>

// Path and file-type helpers over program paths in Windows form. "X:\..." is
// a drive path; a path beginning with "\" is a POSIX path, and all POSIX
// paths count as one drive. Letter case is compared by the code page.

// `target` relative to the folder `base` when both are on the same drive,
// else `target` unchanged. The target must be longer than two characters.
LString RelativePath(const LString& target, const LString& base);
// `path` resolved against the folder `base` unless it is absolute.
LString AbsolutePath(const LString& path, const LString& base);
// A project file on disk: a name beginning with "%" lies in the library
// folder (when one is configured), others are relative to `projectFolder`.
LString EntryFilePath(const LString& path, const LString& projectFolder);
// `path` with every component spelled as the file system stores it;
// unchanged when a component is not found. Other lookup failures raise EDos.
LString RealCasePath(const LString& path);

// The last component of a path (after its last "\"); "x.zmt" and "x.rm"
// become "x.html", every other name stays as it is.
LString DefaultOutputName(const LString& path);

// The extension (after the last "."; the whole name without one) is one of
// the configured HTML masks' extensions.
bool IsHTMLFile(const LString& name);
// HTML, a text file by the text filter, or a .zmt, .rm or .css file.
bool IsEditableFile(const LString& name);

// DOS wildcards, case-insensitive: "?" one character (or none at the end),
// "*" any run.
bool MatchMask(const LString& mask, const LString& name);
// True when a mask of the dialog filter ("desc|m1;m2|desc|m3") matches; base
// names and extensions are matched apart, so "*.*" matches every name.
bool MatchFilter(const LString& name, const LString& filter);

bool IsLatinLetter(char c);
bool IsDigit(char c);

// A Windows colour 0x00BBGGRR as six hex digits RRGGBB.
LString ColorToHex(unsigned colour);

// Sets name=value in a list of such lines (an integer as it is, other values
// in double quotes); an empty value deletes the line. `name` is upper-case;
// a matching line keeps its own spelling of the name.
void SetAttributeValue(std::vector<LString>& lines, const LString& name, const LString& value);

// The cancel poll for module labels and console commands (UserInterface().PollBreak).
bool PollBreak();
