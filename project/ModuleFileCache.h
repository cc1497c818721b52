#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"

#include <unordered_map>
#include <vector>

// The module loader of a compile run: every page clears the engine's module
// cache, so the library module is loaded again for each page. This loader
// keeps the lines of each module file read during the run and reads a file
// again only when its size, time or identity changed; the code objects and
// user tags are still built anew for every page. An open document's text is
// taken as the engine's own loader takes it. Installed for the lifetime of
// the object.
class ModuleFileCache {
public:
    ModuleFileCache();
    ~ModuleFileCache();
    ModuleFileCache(const ModuleFileCache&) = delete;
    ModuleFileCache& operator=(const ModuleFileCache&) = delete;

private:
    struct File {
        platform::FileInfo info;
        std::vector<LString> lines;
    };
    const std::vector<LString>& LinesOf(const LString& path);

    std::unordered_map<std::string, File> FFiles;
};
