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

// For the code of a module or a script block being built from `lines`: when
// `lines[index]` begins with `&`, defines the user tag there, adds one empty
// line to `code` for each of its lines (so line numbers stay those of the
// file), leaves `index` at its closing line and returns true. A definition
// that is not one or is not closed raises error 13 at its first line. False
// for any other line.
bool TakeUserTagDefinition(const LString& sourceName, const std::vector<LString>& lines, int& index,
                           TCode& code);

// Raises error 13 (definition or script block not closed) placed over the
// whole line `line` (0-based) of `fileName`, `length` bytes long.
[[noreturn]] void RaiseNotClosed(const LString& fileName, int line, int length);

// The code of the first user tag of that name (without regard to case), or
// null.
TCode* FindUserTag(std::string_view name);

// Deletes every user tag (ClearModules calls it).
void ClearUserTags();

} // namespace Engine
