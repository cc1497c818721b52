#pragma once

#include "engine/Code.h"

#include <functional>
#include <memory>

// The module cache: code objects of `.RM` files, loaded on first use and kept
// until ClearModules.
namespace Engine {

// Builds the code object of module `name` (its file is the name + ".RM").
// Raises the platform's file error when the file cannot be read.
using ModuleLoader = std::function<std::unique_ptr<TCode>(const LString& name)>;

// Installs the loader the cache uses on a miss; an empty one restores the
// default, which raises engine error 6 (module files cannot be read yet).
void SetModuleLoader(ModuleLoader loader);

// The cached module (names compare without regard to case, first match), or
// the one loaded now and appended to the cache.
TCode& GetModule(const LString& name);
// Deletes every cached module.
void ClearModules();

} // namespace Engine
