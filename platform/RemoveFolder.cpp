/*
 * Turns a program path into a native one for Ops().Rmdir and reports its errno as the error.
 */
#include "platform/FileOps.h"
#include "platform/FileSystem.h"

#include <cerrno>

namespace platform {

bool RemoveFolder(const LString& folder) {
    const std::string native = NativePath(folder);
    if (native.empty())
        return false;
    if (Ops().Rmdir(native.c_str()) != 0)
        return FailFromErrno(errno, native);
    return true;
}

} // namespace platform
