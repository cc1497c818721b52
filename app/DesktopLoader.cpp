/*
 * Loads the window module from the executable's folder, looks up its entry function and hands the
 * process's arguments to it. If either step fails, the reason goes to standard error and 1 is
 * returned.
 */
#include "app/Desktop.h"
#include "app/DesktopEntry.h"

#include "platform/FileSystem.h"
#include "platform/SharedModule.h"

#include <cstdio>

int RunDesktop(int& argc, char** argv) {
    const LString path = platform::ExecutableFolder() + "\\" + DesktopModuleName;
    platform::SharedModule module;
    if (!module.Open(path)) {
        std::fprintf(stderr, "zimra: cannot load the window module: %s\n", module.Error().c_str());
        return 1;
    }
    auto* run = reinterpret_cast<decltype(&ZimraRunDesktop)>(module.Symbol(DesktopEntryName));
    if (!run) {
        std::fprintf(stderr, "zimra: %s has no %s\n", platform::NativePath(path).c_str(),
                     DesktopEntryName);
        return 1;
    }
    // `module` is still in scope here, so it stays open while its code runs.
    return run(&argc, argv);
}
