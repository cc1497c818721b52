#pragma once

#include "base/LString.h"

#include <string>

namespace platform {

// A shared library loaded at run time; unloaded when the object goes.
class SharedModule {
public:
    SharedModule() = default;
    SharedModule(const SharedModule&) = delete;
    SharedModule& operator=(const SharedModule&) = delete;
    ~SharedModule();

    // Loads the library at `path` (a program path) and resolves all its
    // symbols; false when that failed, with the loader's reason in Error().
    bool Open(const LString& path);
    // The address of an exported symbol, null when there is none.
    void* Symbol(const char* name) const;
    const std::string& Error() const { return FError; }

private:
    void* FHandle = nullptr;
    std::string FError;
};

} // namespace platform
