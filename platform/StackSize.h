#pragma once

#include <cstddef>

// The stack the engine runs on. The main thread's stack is sized when the
// program is executed, by the soft RLIMIT_STACK, so the program raises that
// limit and executes itself once more to get the stack it wants.
namespace platform {

// The stack the program asks for its main thread.
constexpr size_t WantedStackSize = size_t{256} << 20;

// Called first in main(). When the soft stack limit is below
// WantedStackSize and the hard limit allows more, raises the soft limit (to
// the hard limit when that is lower) and executes the program again with
// the same arguments. A variable in the environment marks the second start;
// it is removed there, so programs started later do not see it. Returns when
// the stack is large enough, when the limit cannot be raised, or when the
// second start failed (the limit is then put back).
void EnsureStack(char** argv);

// Bytes of the calling thread's stack below `frame`, an address of a frame
// of that thread; 0 when the stack cannot be found.
size_t StackBelow(const void* frame);

} // namespace platform
