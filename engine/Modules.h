#pragma once

#include "engine/Code.h"

#include <functional>
#include <memory>
#include <vector>

// The module cache: code objects of `.RM` files, loaded on first use and kept
// until ClearModules.
namespace Engine {

// Builds the code object of module `name` (its file is the name + ".RM").
using ModuleLoader = std::function<std::unique_ptr<TCode>(const LString& name)>;

// Installs the loader the cache uses on a miss; an empty one restores the
// default, LoadModule.
void SetModuleLoader(ModuleLoader loader);

// The cached module (names compare without regard to case, first match), or
// the one loaded now and appended to the cache. A failed load resets the
// devices, as every engine error does, and lets its error through.
TCode& GetModule(const LString& name);
// Deletes every cached module and every user tag.
void ClearModules();

// The folder a module's file is read from: the library folder (LIB) for a
// name beginning with `%`, else the project folder.
LString ModuleFolder(const LString& name);
// The module's file: its folder, `\`, the name and ".RM".
LString ModuleFilePath(const LString& name);

// The default loader: the text of the open document of the module's file
// when there is one (UserInterface().FindOpenDocument), else the file read as lines
// with its folder made current. A file that cannot be read raises EDos.
std::unique_ptr<TCode> LoadModule(const LString& name);

// The code of a module file `fileName` from its lines: `&` lines start
// user-tag definitions, which are registered (error 13 at a definition that
// is not one or is not closed); every other line goes to AddLine.
std::unique_ptr<TCode> BuildModule(const LString& fileName, const std::vector<LString>& lines);

} // namespace Engine
