#pragma once

// Limits that keep hostile macro code from exhausting the stack or memory.
// The stack figures were measured with the benchmarks' recursion cases in a
// RelWithDebInfo build and under AddressSanitizer; see bench/engine.
namespace Engine {

// Values of one call's argument list or of one user tag's attributes.
constexpr int MaxArguments = 49;

// Nested calls (D, ~, Engine::Run) active at once.
constexpr int MaxCallDepth = 1000;

// Primaries being evaluated at once over all call levels: parentheses, unary
// operators, indirect names, subscripts and function arguments nest through them.
constexpr int MaxNesting = 3000;

// Bytes of one value (a variable, an expression result, one output line).
constexpr int MaxTextLength = 64 * 1024 * 1024;

} // namespace Engine
