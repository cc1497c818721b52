#pragma once

#include <cstddef>

// Limits that keep hostile macro code from exhausting the stack or memory.
//
// The depth limits follow from the stack of the thread that runs the engine
// (the program gives its main thread a large one, see platform/StackSize.h).
// The bytes a level may take come from bench/engine/StackUse.cpp with a
// margin: a call took up to 1.1 KB (2.3 KB unoptimised, 6.7 KB under
// AddressSanitizer), a nested primary up to 0.75 KB (1.6 KB, 4.4 KB).
// Anything that nests command loops (calls, and commands that run a body)
// counts against the call limit with a DepthGuard.
namespace Engine {

// Values of one call's argument list or of one user tag's attributes.
constexpr int MaxArguments = 49;

// Bytes of one value (a variable, an expression result, one output line).
constexpr int MaxTextLength = 64 * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
#define ZIMRA_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIMRA_STACK_SANITIZED 1
#endif
#endif

// Stack one call level (D, ~, a run, the body of an F) and one nested
// primary may take at most, and the most stack the engine uses. Under
// AddressSanitizer frames are larger, and an exception thrown more than
// 64 MiB below the top of the stack leaves it reporting false errors.
#if defined(ZIMRA_STACK_SANITIZED)
constexpr size_t CallStackBytes = 10240;
constexpr size_t PrimaryStackBytes = 6144;
constexpr size_t MaxEngineStack = size_t{56} << 20;
#elif defined(__OPTIMIZE__)
constexpr size_t CallStackBytes = 2048;
constexpr size_t PrimaryStackBytes = 1024;
constexpr size_t MaxEngineStack = size_t{256} << 20;
#else
constexpr size_t CallStackBytes = 4096;
constexpr size_t PrimaryStackBytes = 2048;
constexpr size_t MaxEngineStack = size_t{256} << 20;
#endif

struct DepthLimits {
    int Calls;      // calls active at once
    int Nesting;    // primaries being evaluated at once, over all call levels
    size_t Reserve; // stack kept below the deepest level (dialogs, errors)
};

// The limits for an engine that starts with `stackBytes` of stack below it:
// after the reserve, half of the stack goes to calls and half to nested
// primaries, so both limits reached at once still fit.
DepthLimits LimitsForStack(size_t stackBytes);

} // namespace Engine
