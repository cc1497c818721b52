/*
 * Holds the application's one open project and answers questions about it. The functions in the
 * Project namespace forward to that project and fall back on default folders and names, false,
 * zero or empty text when none is open; Current alone insists on a project. Pointers and
 * references to the project die with SetCurrentProject and CloseCurrentProject, so callers must
 * not keep them across either call.
 */
#include "project/CurrentProject.h"

#include "common/FileHelpers.h"
#include "project/ProjectEntry.h"

namespace {

std::unique_ptr<TProject> current;

} // namespace

TProject* CurrentProject() {
    return current.get();
}

void SetCurrentProject(std::unique_ptr<TProject> project) {
    current = std::move(project);
}

void CloseCurrentProject() {
    current.reset();
}

namespace Project {

TProject& Current() {
    if (!current)
        AssertionFailure("this!=NULL", "Project", __LINE__);
    return *current;
}

bool IsModified() {
    return current && current->IsModified();
}

LString GetFolder() {
    return current ? current->GetFolder() : TProject::DefaultFolder();
}

LString GetDestFolder() {
    if (current)
        return current->GetDestFolder();
    // An empty default is returned as it is, without making a folder; the compile process then
    // turns to the temporary folder.
    const LString& folder = TProject::DefaultDestination();
    if (!folder.IsEmpty())
        MakePath(folder);
    return folder;
}

void SetDestination(const LString& destination) {
    if (current)
        current->SetDestination(destination);
    else
        TProject::SetDefaultDestination(destination);
}

int EntryCount() {
    return current ? current->EntryCount() : 0;
}

LString GetOutputName(const LString& path) {
    return current ? current->GetOutputName(path) : DefaultOutputName(path);
}

LString GetStartModule(const LString& path) {
    return current ? current->GetStartModule(path) : LString();
}

bool IsCompileAlways(const LString& path) {
    return current && current->IsCompileAlways(path);
}

bool IsCompileDisabled(const LString& path) {
    return current && current->IsCompileDisabled(path);
}

void GetEditorState(const LString& path, bool& wordWrap, LString& position) {
    if (current) {
        current->GetEditorState(path, wordWrap, position);
        return;
    }
    wordWrap = false;
    position = LString();
}

} // namespace Project
