#pragma once

#include "base/LString.h"

// Removes the folder `path` and every folder below it, depth first. Files are
// never deleted, so only folders that hold nothing but folders disappear; a
// folder that cannot be removed for another reason (files inside, no right)
// is left without an error. A folder in use (the program's current folder or
// one below it, or busy for the system) gets one more try after its parent is
// made current; if it is still in use, EDos naming it is raised. A listing
// that fails other than for a missing folder raises EDos as well.
void RemoveFolderTree(const LString& path);
