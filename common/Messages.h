#pragma once

#include "base/LString.h"

// The message store: the message file named by MesFile, sorted by line text.
// Raises EDos when the file cannot be read.
void LoadMessages(const LString& path);
bool MessagesLoaded();
// Empties the store again (for tests and for reloading another file).
void UnloadMessages();

// Text of a numeric key; "Mes#" + number when absent or empty.
LString Mes(int number);
// Text of a name key; the name itself when absent or empty.
LString MesName(const LString& name);
