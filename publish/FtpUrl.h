#pragma once

#include "base/LString.h"

#include <string>

// A remote path for an ftp:// URL: every byte except letters, digits,
// "-._~" and "/" as %XX, so that libcurl sends the bytes exactly as the
// program holds them (";type=", "#", "?" and bytes above 127 included).
std::string PercentEncodeFtpPath(const LString& path);
