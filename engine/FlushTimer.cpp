#include "engine/FlushTimer.h"

#include "engine/TableRegistry.h"

void FlushTimer::Tick() {
    if (!FEnabled)
        return;
    FEnabled = false;
    try {
        FTables.FlushTables();
    } catch (...) {
        // A background save never stops the program; the next tick tries again.
    }
    FEnabled = true;
}

void FlushTimer::FlushAtExit() {
    FEnabled = false;
    while (!FTables.FlushTables()) {
    }
}
