#include "platform/Interrupt.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnInterrupt(int) {
    interrupted.store(true, std::memory_order_relaxed);
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

bool TestAndClearInterrupt() {
    return interrupted.exchange(false, std::memory_order_relaxed);
}

bool InterruptPending() {
    return interrupted.load(std::memory_order_relaxed);
}

} // namespace platform
