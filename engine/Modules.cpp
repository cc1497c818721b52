#include "engine/Modules.h"

#include "engine/Interpreter.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace Engine {
namespace {

struct ModuleCache {
    std::vector<std::pair<LString, std::unique_ptr<TCode>>> modules;
    ModuleLoader loader;
};

ModuleCache& Cache() {
    static ModuleCache cache;
    return cache;
}

} // namespace

void SetModuleLoader(ModuleLoader loader) {
    Cache().loader = std::move(loader);
}

TCode& GetModule(const LString& name) {
    ModuleCache& cache = Cache();
    for (const auto& [cachedName, module] : cache.modules)
        if (platform::EqualNoCase(cachedName.View(), name.View()))
            return *module;
    if (!cache.loader) {
        platform::FailFromErrno(ENOSYS);
        RaiseError(ErrSystem);
    }
    std::unique_ptr<TCode> module = cache.loader(name);
    if (!module)
        throw EInternalError();
    cache.modules.emplace_back(name, std::move(module));
    return *cache.modules.back().second;
}

void ClearModules() {
    ModuleCache& cache = Cache();
    cache.modules.clear();
}

} // namespace Engine
