#pragma once

#include "base/LString.h"

// The remote name of an output file: its `\` turned into `/`. Refused (false)
// when it could leave the remote directory or confuse the server: empty, a
// leading separator, a drive letter, a `..` component, an empty or trailing
// component, or a `:`, `*`, byte 1 or other control byte.
bool RemoteNameFor(const LString& outputName, LString& remoteName);
