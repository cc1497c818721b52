/*
 * Gives the main thread a large stack by raising the soft limit and executing the program again,
 * and measures the stack left below a frame. The first start puts the old limit into an
 * environment variable; the second start finds it, removes it and makes it the default size for
 * new threads.
 */
#include "platform/StackSize.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Holds the soft limit the program was started with.
constexpr const char* RestartMarker = "ZIMRA_STACK_RESTART";

// Threads get the stack of the limit the user set, not the raised one (the
// C library sizes new threads by the soft limit read at start).
void KeepThreadStacks(const char* original) {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(original, &end, 10);
    if (end == original || *end != '\0' ||
        bytes < static_cast<unsigned long long>(PTHREAD_STACK_MIN) || bytes >= WantedStackSize)
        return;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, static_cast<size_t>(bytes));
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

} // namespace

void EnsureStack(char** argv) {
    if (const char* original = std::getenv(RestartMarker)) {
        // Copied because unsetenv may invalidate what getenv returned. The marker alone ends the
        // function, so the program cannot restart in a loop.
        const std::string value(original);
        unsetenv(RestartMarker);
        KeepThreadStacks(value.c_str());
        return;
    }
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= WantedStackSize)
        return;
    // A soft limit of 8 MiB with a hard limit of 64 MiB gives 64 MiB; an unlimited hard limit
    // gives 256 MiB.
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > WantedStackSize
                              ? WantedStackSize
                              : limit.rlim_max;
    if (wanted <= limit.rlim_cur)
        return;
    const rlimit raised{wanted, limit.rlim_max};
    if (setrlimit(RLIMIT_STACK, &raised) != 0)
        return;
    if (setenv(RestartMarker, std::to_string(limit.rlim_cur).c_str(), 1) == 0)
        execv("/proc/self/exe", argv);
    // Reached only when setenv or execv failed, as a successful execv does not return.
    unsetenv(RestartMarker);
    setrlimit(RLIMIT_STACK, &limit);
}

size_t StackBelow(const void* frame) {
    const auto here = reinterpret_cast<uintptr_t>(frame);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    size_t size = 0;
    const bool found = pthread_attr_getstack(&attributes, &low, &size) == 0;
    size_t guard = 0;
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    if (!found)
        return 0;
    // A thread's guard lies inside its stack.
    const uintptr_t bottom = reinterpret_cast<uintptr_t>(low) + guard;
    const uintptr_t top = reinterpret_cast<uintptr_t>(low) + size;
    // The stack grows down: with low at 1000, a guard of 100 and a frame at 1900, 800 bytes are
    // left.
    if (here <= bottom || here > top)
        return 0;
    return here - bottom;
}

} // namespace platform
