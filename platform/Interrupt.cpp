/*
 * Records termination signals in two atomics that the rest of the program polls; the handler does
 * nothing else.
 */
#include "platform/Interrupt.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> lastSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    // The number goes in before the flag, so whoever sees the flag finds a number too.
    lastSignal.store(signal);
    interrupted.store(true);
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool TakeInterrupt() {
    return interrupted.exchange(false);
}

bool InterruptPending() {
    return interrupted.load();
}

int InterruptSignal() {
    return lastSignal.load();
}

} // namespace platform
