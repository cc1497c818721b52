#pragma once

#include "engine/LString.h"

#include <functional>

// What the engine needs to know of the open project. The program connects
// these to its project; until then the defaults hold.
namespace Engine {

// The project folder: modules named without `%`, the files of `O`.
// Default: the program's current folder.
using ProjectFolderProvider = std::function<LString()>;
void SetProjectFolderProvider(ProjectFolderProvider provider);
LString ProjectFolder();

// The line-end style of written files: 1 LF, 2 CR, anything else CR LF.
// Default: the configuration key SaveStyle (0 when absent).
using SaveStyleProvider = std::function<int()>;
void SetSaveStyleProvider(SaveStyleProvider provider);
int SaveStyle();

} // namespace Engine
