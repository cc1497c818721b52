#pragma once

#include "engine/FlushTimer.h"

// The table files of a headless sub-command: the program's table registry
// is the engine's table store while this object lives. The tables are saved
// at the end of each run and at exit; a save that fails shows message 53 on
// standard error and, headless, takes the default button (Abort).
class HeadlessTables {
public:
    HeadlessTables();
    ~HeadlessTables();
    HeadlessTables(const HeadlessTables&) = delete;
    HeadlessTables& operator=(const HeadlessTables&) = delete;

    // Saves what the run changed; false when a save failed.
    bool SaveAfterRun();
    // Saves until nothing is left to retry; false when a save failed.
    bool SaveAtExit();

private:
    FlushTimer FTimer;
    bool FSavedAtExit = false;
};
