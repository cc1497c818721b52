#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"

// An output name is where a compiled or copied file is written, relative to
// the destination folder. It may name sub-folders ("img\logo.gif"; "/" counts
// as a separator too) but must stay below that folder and name a file: no
// ".." component, no drive, no leading or closing separator, no name longer
// than 255 bytes, and none of ":", "*", byte 1 or another control character.
bool IsSafeOutputName(const LString& name);

// Raises an Exception that names the entry (`source`) and the output name
// when the name is not safe.
void CheckOutputName(const LString& name, const LString& source);

// The path of the output file in `destFolder`, after CheckOutputName.
LString OutputFilePath(const LString& destFolder, const LString& name, const LString& source);

// Raises an Exception naming the output name, the entry and the link when
// the output file `path` in `destFolder` is reached through a symbolic link
// that leads outside that folder; a write or a delete there would change a
// file outside the site.
void CheckNoLinkOutside(const platform::FolderLinks& destFolder, const LString& path,
                        const LString& name, const LString& source);
