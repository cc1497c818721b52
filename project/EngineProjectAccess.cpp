/*
 * Each method asks for the current project or source anew at every call and keeps no pointer to
 * it, so opening or closing a project needs no new installation.
 */
#include "project/EngineProjectAccess.h"

#include "project/CurrentProject.h"
#include "project/CurrentSource.h"

LString EngineProjectAccess::Folder() {
    const TProject* project = CurrentProject();
    return project ? project->GetFolder() : Engine::NoProjectAccess().Folder();
}

LString EngineProjectAccess::DestFolder() {
    const TProject* project = CurrentProject();
    return project ? project->GetDestFolder() : Engine::NoProjectAccess().DestFolder();
}

int EngineProjectAccess::EntryCount() {
    const TProject* project = CurrentProject();
    return project ? project->EntryCount() : 0;
}

// An index outside 0 to EntryCount() - 1 gives an empty string, the same answer as with no project
// open.
LString EngineProjectAccess::EntryLine(int index) {
    const TProject* project = CurrentProject();
    if (!project || index < 0 || index >= project->EntryCount())
        return LString();
    return project->EntryLine(index);
}

LString EngineProjectAccess::OutputName(const LString& sourcePath) {
    const TProject* project = CurrentProject();
    return project ? project->GetOutputName(sourcePath)
                   : Engine::NoProjectAccess().OutputName(sourcePath);
}

LString EngineProjectAccess::CurrentSource() {
    // The leading :: is needed: the plain name would find this method itself and recurse without
    // end.
    const LString& source = ::CurrentSource();
    return source.IsEmpty() ? Engine::NoProjectAccess().CurrentSource() : source;
}

int EngineProjectAccess::SaveStyle() {
    const TProject* project = CurrentProject();
    return project ? project->SaveStyle() : Engine::NoProjectAccess().SaveStyle();
}

void InstallEngineProjectAccess() {
    // The engine is given a bare pointer, so the object is static and outlives this call; a second
    // call installs the same object.
    static EngineProjectAccess access;
    Engine::SetProjectAccess(&access);
}
