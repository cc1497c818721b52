#pragma once

// Limits that keep hostile macro code from exhausting the stack or memory.
//
// The stack limits come from bench/engine/StackUse.cpp: with both limits
// reached at once the interpreter used 0.84 MiB of stack in a RelWithDebInfo
// build and 5.1 MiB under AddressSanitizer (a call level costs up to 6.7 KB
// there, a nested primary up to 4.2 KB), which leaves room on the 8 MiB main
// thread stack. Anything that nests command loops (calls, and commands that
// run a body) counts against MaxCallDepth with a DepthGuard.
namespace Engine {

// Values of one call's argument list or of one user tag's attributes.
constexpr int MaxArguments = 49;

// Calls (D, ~, Engine::Run) active at once.
constexpr int MaxCallDepth = 400;

// Primaries being evaluated at once, over all call levels: parentheses,
// unary operators, indirect names, subscripts and arguments nest through them.
constexpr int MaxNesting = 1000;

// Bytes of one value (a variable, an expression result, one output line).
constexpr int MaxTextLength = 64 * 1024 * 1024;

} // namespace Engine
