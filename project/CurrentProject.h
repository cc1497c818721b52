#pragma once

#include "base/LString.h"
#include "project/Project.h"

#include <memory>

// The application's one open project, null when none is open.
TProject* CurrentProject();
// Makes `project` the open project; the previous one is destroyed.
void SetCurrentProject(std::unique_ptr<TProject> project);
// Destroys the open project (its changes are not saved).
void CloseCurrentProject();

// The project operations that also answer without an open project.
namespace Project {

// The open project; an assertion failure ("this!=NULL") when there is none.
TProject& Current();

bool IsModified();                           // false
LString GetFolder();                         // TProject::DefaultFolder()
LString GetDestFolder();                     // TProject::DefaultDestination(), created
void SetDestination(const LString&);         // stores TProject::DefaultDestination
int EntryCount();                            // 0
LString GetOutputName(const LString& path);  // DefaultOutputName(path)
LString GetStartModule(const LString& path); // empty
bool IsCompileAlways(const LString& path);   // false
bool IsCompileDisabled(const LString& path); // false
void GetEditorState(const LString& path, bool& wordWrap, LString& position); // false, empty

} // namespace Project
