#pragma once

#include "base/LString.h"

#include <string>

struct stat;

namespace platform {

// The native path of a program path spelled as it is written, without the
// case-insensitive lookup of NativePath: for a first try where the name
// usually exists as written. Empty for an unmapped drive. Internal to the
// file-system edge.
std::string NativePathAsWritten(const LString& path);

struct FileInfo;
// The information of a stat result.
void FillFileInfo(const struct stat& st, FileInfo& info);

} // namespace platform
