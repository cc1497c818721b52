#pragma once

class TableRegistry;

// The background save of the table files. The desktop program calls Tick
// from a window timer every IntervalMs; the headless sub-commands save at
// the end of each run (Tick) and at exit (FlushAtExit).
class FlushTimer {
public:
    static constexpr int IntervalMs = 5000;

    explicit FlushTimer(TableRegistry& tables) : FTables(tables) {}
    FlushTimer(const FlushTimer&) = delete;
    FlushTimer& operator=(const FlushTimer&) = delete;

    // While disabled, ticks do nothing.
    bool IsEnabled() const { return FEnabled; }
    void SetEnabled(bool enabled) { FEnabled = enabled; }

    // Saves the modified tables (FlushTables), ignoring any exception. The
    // timer is disabled meanwhile, so a tick delivered while a message box of
    // the save is open does not start a second save.
    void Tick();
    // At program exit: the timer stops for good and FlushTables is repeated
    // until no table is left for a retry.
    void FlushAtExit();

private:
    TableRegistry& FTables;
    bool FEnabled = true;
};
