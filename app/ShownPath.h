#pragma once

#include "base/LString.h"

#include <string>

// Paths as the user's shell names them: native, and relative to the folder
// the command was started in when they lie below it.
class ShownPath {
public:
    ShownPath();

    std::string Of(const LString& programPath) const;
    // A project file name: relative to the project folder, or in the library
    // folder when it begins with "%".
    std::string OfEntry(const LString& path, const LString& projectFolder) const;

private:
    std::string FStart;
};
