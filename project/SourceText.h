#pragma once

#include "base/LString.h"
#include "common/UiHost.h"

#include <vector>

// The lines a text file of the project is compiled from: the open
// document's text when the file is open in the editor (unsaved changes
// included), else the file. An HTML file on disk is stored in the character
// set its META declaration names (the editor saves it so) and is brought
// into the program's set here, as the editor does when it opens the file, so
// that a closed page compiles as its open document would. A file that cannot
// be read raises EDos naming it.
std::vector<LString> ReadSourceLines(const LString& sourcePath, bool html,
                                     const UiHost::OpenDocument* document);
