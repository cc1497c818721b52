/*
 * Wraps one dlopen handle: Open replaces it, Symbol looks names up in it and the destructor closes
 * it.
 */
#include "platform/SharedModule.h"

#include "platform/FileSystem.h"

#include <dlfcn.h>

namespace platform {

SharedModule::~SharedModule() {
    if (FHandle)
        ::dlclose(FHandle);
}

bool SharedModule::Open(const LString& path) {
    // The old library goes first, so after a failed load Symbol returns null instead of old
    // addresses.
    if (FHandle) {
        ::dlclose(FHandle);
        FHandle = nullptr;
    }
    FHandle = ::dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* reason = ::dlerror();
        FError = reason ? reason : "the library could not be loaded";
        return false;
    }
    FError.clear();
    return true;
}

void* SharedModule::Symbol(const char* name) const {
    return FHandle ? ::dlsym(FHandle, name) : nullptr;
}

} // namespace platform
