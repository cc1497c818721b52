#pragma once

#include "base/LString.h"

// True when two program paths name the same folder. When both exist they
// are compared by identity on disk, so symbolic links, names found without
// regard to case, trailing separators and ".." components all count; else
// their absolute forms are compared without regard to case. Relative paths
// are taken against the current folder.
bool IsSameFolder(const LString& a, const LString& b);
