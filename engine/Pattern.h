#pragma once

#include "engine/Interpreter.h"

#include <string_view>

namespace Engine {

// Reads the pattern after `?` from the front of the text and tells whether
// `subject` matches it as a whole. Atoms are a count (min, optional `.` and
// max) and a string literal or a run of the codes N, A, a, R, r; they match
// greedily without backtracking. What is left of the pattern once the
// result is known is consumed too.
bool MatchPattern(Interpreter& in, std::string_view subject);

} // namespace Engine
