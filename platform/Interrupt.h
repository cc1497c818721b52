#pragma once

// Ctrl+C for the headless program: a SIGINT handler that only records the
// signal, so that a cancel poll can see it. System calls interrupted by it
// fail with EINTR instead of restarting, so a blocked read or write returns.
namespace platform {

void InstallInterruptHandler();
// True when a SIGINT came since the last call; clears the record.
bool TakeInterrupt();
// True when a SIGINT came and was not taken yet.
bool InterruptPending();

} // namespace platform
