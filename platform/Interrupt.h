#pragma once

namespace platform {

// Ctrl+C for the headless program: once the handler is installed, SIGINT
// only sets a flag, which long runs poll through their cancel callbacks.
void InstallInterruptHandler();
// True when SIGINT arrived since the flag was last cleared; clears it.
bool TestAndClearInterrupt();
// True when SIGINT arrived and the flag was not cleared since; leaves it set.
bool InterruptPending();

} // namespace platform
