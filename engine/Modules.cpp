/*
 * Finds modules by name in a process-wide cache and builds those that are not there yet. A miss
 * goes through the installed loader or LoadModule, which takes the text from an open document or
 * the file and hands its lines to BuildModule. Building also registers the user tags a module
 * defines, so the cache and the tags are cleared together.
 */
#include "engine/Modules.h"

#include "base/CodePage.h"
#include "base/TextLines.h"
#include "common/Config.h"
#include "common/FileHelpers.h"
#include "common/UiHost.h"
#include "engine/Interpreter.h"
#include "engine/ProjectAccess.h"
#include "engine/UserTags.h"
#include "platform/FileSystem.h"

#include <utility>

namespace Engine {
namespace {

struct ModuleCache {
    // The code objects are held by pointer, so a reference from GetModule stays valid when the
    // vector grows; ClearModules ends it.
    std::vector<std::pair<LString, std::unique_ptr<TCode>>> modules;
    ModuleLoader loader;
};

ModuleCache& Cache() {
    static ModuleCache cache;
    return cache;
}

LString ModuleFileName(const LString& name) {
    return name + ".RM";
}

} // namespace

void SetModuleLoader(ModuleLoader loader) {
    Cache().loader = std::move(loader);
}

TCode& GetModule(const LString& name) {
    ModuleCache& cache = Cache();
    for (const auto& [cachedName, module] : cache.modules)
        if (EqualNoCase(cachedName.View(), name.View()))
            return *module;
    // The module joins the cache only once it is complete. After a failed load nothing is cached,
    // and the next call tries again.
    std::unique_ptr<TCode> module;
    try {
        module = cache.loader ? cache.loader(name) : LoadModule(name);
    } catch (...) {
        State().Devices.Reset();
        throw;
    }
    if (!module)
        throw EInternalError();
    cache.modules.emplace_back(name, std::move(module));
    return *cache.modules.back().second;
}

void ClearModules() {
    Cache().modules.clear();
    ClearUserTags();
}

LString ModuleFolder(const LString& name) {
    if (!name.IsEmpty() && name.Data()[0] == '%')
        return LibraryFolder();
    return Engine::Project().Folder();
}

LString ModuleFilePath(const LString& name) {
    const LString folder = ModuleFolder(name);
    const LString file = ModuleFileName(name);
    // An empty folder has no last character to look at, so it must be handled before the test for
    // a backslash.
    if (folder.IsEmpty())
        return platform::AbsoluteProgramPath(file);
    if (folder.Data()[folder.Length() - 1] == '\\')
        return platform::AbsoluteProgramPath(folder + file);
    return platform::AbsoluteProgramPath(folder + "\\" + file);
}

std::unique_ptr<TCode> LoadModule(const LString& name) {
    const LString fileName = ModuleFileName(name);
    LString text;
    UiHost::OpenDocument document;
    if (UserInterface().FindOpenDocument(ModuleFilePath(name), document)) {
        text = std::move(document.text);
    } else {
        // The file is read by its bare name, so its folder has to be current first. The process
        // stays in that folder afterwards.
        SetCurrentDir(ModuleFolder(name));
        if (!platform::ReadWholeFile(fileName, text))
            throw EDos(platform::AbsoluteProgramPath(fileName));
    }
    return BuildModule(fileName, SplitLines(text.View()));
}

std::unique_ptr<TCode> BuildModule(const LString& fileName, const std::vector<LString>& lines) {
    auto code = std::make_unique<TCode>(fileName, 0);
    const int count = static_cast<int>(lines.size());
    for (int index = 0; index < count; ++index) {
        if (!TakeUserTagDefinition(fileName, lines, index, *code))
            code->AddLine(lines[index]);
    }
    return code;
}

} // namespace Engine
