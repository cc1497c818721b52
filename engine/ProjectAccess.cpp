/*
 * Keeps the one project access the engine asks, with a shared NoProject standing in while the
 * pointer is null. The pointer does not own its object, so whoever installed it must install null
 * before destroying it.
 */
#include "engine/ProjectAccess.h"

#include "common/Config.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"

namespace {

ProjectAccess* installed = nullptr;

} // namespace

LString NoProject::Folder() {
    return FFolder.IsEmpty() ? platform::CurrentFolder() : FFolder;
}

int NoProject::SaveStyle() {
    return FSaveStyle >= 0 ? FSaveStyle : GetConfigInt("SaveStyle", 0);
}

LString NoProject::DestFolder() {
    const LString folder =
        FDefaultDestination.IsEmpty() ? platform::TempFolder() : FDefaultDestination;
    // Created before returning, so callers need not do it; they get the folder as it was set, not
    // the absolute path.
    platform::CreatePath(platform::AbsoluteProgramPath(folder));
    return folder;
}

LString NoProject::OutputName(const LString& sourcePath) {
    return DefaultOutputName(sourcePath);
}

namespace Engine {

NoProject& NoProjectAccess() {
    static NoProject none;
    return none;
}

ProjectAccess& Project() {
    return installed ? *installed : NoProjectAccess();
}

void SetProjectAccess(ProjectAccess* project) {
    installed = project;
}

} // namespace Engine
