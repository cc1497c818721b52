/*
 * Turns program paths into text for the terminal by converting them to native form and cutting off
 * the start folder, which the constructor reads once as a prefix.
 */
#include "app/ShownPath.h"

#include "app/ErrorReport.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"

ShownPath::ShownPath() : FStart(platform::NativePath(platform::StartingFolder())) {
    if (FStart == "/")
        FStart.clear(); // from the root, absolute paths read better
    else if (!FStart.empty() && FStart.back() != '/')
        FStart += '/';
}

std::string ShownPath::Of(const LString& programPath) const {
    const std::string native = platform::NativePath(programPath);
    if (native.empty())
        return TerminalText(programPath);
    // The prefix ends in a slash, so with "/home/a/" the path "/home/ab/x" stays absolute.
    if (!FStart.empty() && native.compare(0, FStart.size(), FStart) == 0)
        return native.substr(FStart.size());
    return native;
}

std::string ShownPath::OfEntry(const LString& path, const LString& projectFolder) const {
    return Of(EntryFilePath(path, projectFolder));
}
