#pragma once

#include "engine/LString.h"

#include <string_view>
#include <vector>

namespace Engine {

// A text read as lines: CR LF, a lone LF and a lone CR each end one; a last
// line without a line end counts, an empty text has no lines.
std::vector<LString> SplitLines(std::string_view text);

} // namespace Engine
