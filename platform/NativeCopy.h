#pragma once

#include <string>

namespace platform {

// Copies the open file `in` (named `from`, for errors) to the native path
// `to` through a synced temporary file, keeping its last-write time. Without
// `overwrite` an existing target fails (80); a read-only target fails (5).
bool CopyOpenFile(int in, const std::string& from, const std::string& to, bool overwrite);

} // namespace platform
