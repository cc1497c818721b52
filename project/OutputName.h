#pragma once

#include "base/LString.h"

// An output name is where a compiled or copied file is written, relative to
// the destination folder. It may name sub-folders ("img\logo.gif"; "/" counts
// as a separator too) but must stay below that folder: no ".." component, no
// drive, no leading separator, and none of ":", "*", byte 1 or another
// control character.
bool IsSafeOutputName(const LString& name);

// Raises an Exception that names the entry (`source`) and the output name
// when the name is not safe.
void CheckOutputName(const LString& name, const LString& source);

// The path of the output file in `destFolder`, after CheckOutputName.
LString OutputFilePath(const LString& destFolder, const LString& name, const LString& source);
