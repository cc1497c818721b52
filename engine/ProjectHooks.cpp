/*
 * Holds two replaceable callbacks, for the project folder and the save style, in function-local
 * statics that start empty. Each question is put to its callback at the time of asking, so answers
 * are not cached.
 */
#include "engine/ProjectHooks.h"

#include "platform/FileSystem.h"
#include "shell/Config.h"

namespace Engine {
namespace {

ProjectFolderProvider& FolderProvider() {
    static ProjectFolderProvider provider;
    return provider;
}

SaveStyleProvider& StyleProvider() {
    static SaveStyleProvider provider;
    return provider;
}

} // namespace

// An empty provider brings the default back.
void SetProjectFolderProvider(ProjectFolderProvider provider) {
    FolderProvider() = std::move(provider);
}

LString ProjectFolder() {
    const ProjectFolderProvider& provider = FolderProvider();
    return provider ? provider() : platform::CurrentFolder();
}

void SetSaveStyleProvider(SaveStyleProvider provider) {
    StyleProvider() = std::move(provider);
}

int SaveStyle() {
    const SaveStyleProvider& provider = StyleProvider();
    return provider ? provider() : GetConfigInt("SaveStyle", 0);
}

} // namespace Engine
