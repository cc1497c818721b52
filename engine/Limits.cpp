/*
 * Turns a stack size into the depth limits the interpreter checks against.
 */
#include "engine/Limits.h"

#include <algorithm>

namespace Engine {

DepthLimits LimitsForStack(size_t stackBytes) {
    constexpr size_t MinReserve = size_t{64} << 10;
    constexpr size_t MaxReserve = size_t{4} << 20;
    const size_t reserve = std::clamp(stackBytes / 16, MinReserve, MaxReserve);
    // With 8 MiB the reserve is 512 KiB and this is 3840 KiB, or 1920 calls of 2048 bytes. A stack
    // within the reserve gives 0, and each limit becomes 1.
    const size_t half = stackBytes > reserve ? (stackBytes - reserve) / 2 : 0;
    DepthLimits limits;
    limits.Calls = static_cast<int>(std::max<size_t>(1, half / CallStackBytes));
    limits.Nesting = static_cast<int>(std::max<size_t>(1, half / PrimaryStackBytes));
    limits.Reserve = reserve;
    return limits;
}

} // namespace Engine
