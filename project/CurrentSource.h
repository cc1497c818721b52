#pragma once

#include "base/LString.h"

// The source path of the file being compiled; empty outside a compile. The
// engine's $ZFILE reports it.
const LString& CurrentSource();
void SetCurrentSource(const LString& path);

// Sets the current source for the lifetime of this object and clears it
// afterwards, also when the compile of the file fails.
class CurrentSourceScope {
public:
    explicit CurrentSourceScope(const LString& path) { SetCurrentSource(path); }
    ~CurrentSourceScope() { SetCurrentSource(LString()); }
    CurrentSourceScope(const CurrentSourceScope&) = delete;
    CurrentSourceScope& operator=(const CurrentSourceScope&) = delete;
};
