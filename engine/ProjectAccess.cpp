#include "engine/ProjectAccess.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace {

ProjectAccess* installed = nullptr;

} // namespace

LString NoProject::Folder() {
    return platform::CurrentFolder();
}

LString NoProject::DestFolder() {
    const LString folder =
        FDefaultDestination.IsEmpty() ? platform::TempFolder() : FDefaultDestination;
    platform::CreatePath(platform::AbsoluteProgramPath(folder));
    return folder;
}

LString NoProject::OutputName(const LString& sourcePath) {
    return DefaultOutputName(sourcePath);
}

LString DefaultOutputName(const LString& path) {
    const std::string_view text = path.View();
    const size_t slash = text.find_last_of('\\');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (platform::EqualNoCase(extension, "ZMT") || platform::EqualNoCase(extension, "RM"))
            return LString(name.substr(0, dot)) + ".html";
    }
    return LString(name);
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
