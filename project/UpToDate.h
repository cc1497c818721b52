#pragma once

#include "base/LString.h"
#include "common/UiHost.h"
#include "platform/FileSystem.h"

// The up-to-date rule of Make.

// The moment a source counts as changed: for an open document the moment it
// was opened or last changed, else the file's last-write time. False when
// the file is neither open nor present.
bool SourceChangeTime(const LString& sourcePath, const UiHost::OpenDocument* document,
                      platform::FileTime& time);

// The output file exists and was written after `sourceTime` and before
// `now` (an output dated in the future is out of date).
bool IsOutputUpToDate(const LString& outputPath, platform::FileTime sourceTime,
                      platform::FileTime now);
