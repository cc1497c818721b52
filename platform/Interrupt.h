#pragma once

// Ctrl+C, SIGTERM and SIGHUP for the headless program: handlers that only
// record the signal, so that a cancel poll can see it and the run ends the
// way a cancelled run does (tables saved, temporary files removed). System
// calls interrupted by it fail with EINTR instead of restarting, so a
// blocked read or write returns.
namespace platform {

void InstallInterruptHandler();
// True when one of the signals came since the last call; clears the record.
bool TakeInterrupt();
// True when one of the signals came and was not taken yet.
bool InterruptPending();
// The number of the last of these signals that came (kept when it is
// taken), 0 when none came.
int InterruptSignal();

} // namespace platform
