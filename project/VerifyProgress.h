#pragma once

#include "base/LString.h"

// What a site verification run tells the one who shows its progress (the
// progress dialog, or the headless command's standard error), and how it
// learns that the user wants it to stop.
class VerifyProgress {
public:
    virtual ~VerifyProgress() = default;

    // The run starts over `count` project entries; no errors yet.
    virtual void Started(int count) {}
    // Entry `index` (0-based) of `count` is being looked at.
    virtual void EntryReached(int index, int count, const LString& sourcePath) {}
    // The number of findings so far.
    virtual void ErrorCountChanged(int errors) {}
    // Asked after every entry; true stops the run there.
    virtual bool CancelRequested() { return false; }
    // The run is over (also when it ends with an error).
    virtual void Finished() {}
};
