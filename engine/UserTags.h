#pragma once

#include "engine/Code.h"

#include <string_view>
#include <vector>

// User tags: code fragments registered under a tag name by `&` definitions in
// modules and script blocks. The page scanner runs a tag through its label
// `&` + name.
namespace Engine {

// Reads the definition that starts at `lines[index]`: its first word without
// the first byte must end with `:` (the name is what stands before the `:`
// and before a `(`), and a later line beginning with `&` closes it. On
// success the definition is registered, `index` is left at the closing line
// and the result is true; false when the line does not start a definition
// or the definition is not closed. Lines raise what AddLine raises.
bool DefineUserTag(const LString& sourceName, const std::vector<LString>& lines, int& index);

// The code of the first user tag of that name (without regard to case), or
// null.
TCode* FindUserTag(std::string_view name);

// Deletes every user tag (ClearModules calls it).
void ClearUserTags();

} // namespace Engine
