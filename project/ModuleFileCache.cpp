/*
 * Gives the engine a loader that builds a new module at each request, from an open document's text
 * if there is one, else from lines cached by path.
 */
#include "project/ModuleFileCache.h"

#include "base/Errors.h"
#include "base/TextLines.h"
#include "common/FileHelpers.h"
#include "common/UiHost.h"
#include "engine/Modules.h"

namespace {

bool SameFile(const platform::FileInfo& a, const platform::FileInfo& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.writeTime == b.writeTime;
}

} // namespace

ModuleFileCache::ModuleFileCache() {
    Engine::SetModuleLoader([this](const LString& name) -> std::unique_ptr<TCode> {
        const LString path = Engine::ModuleFilePath(name);
        UiHost::OpenDocument document;
        if (UserInterface().FindOpenDocument(path, document))
            return Engine::BuildModule(name + ".RM", Engine::SplitLines(document.text.View()));
        SetCurrentDir(Engine::ModuleFolder(name));
        return Engine::BuildModule(name + ".RM", LinesOf(path));
    });
}

ModuleFileCache::~ModuleFileCache() {
    // The loader captured this object's address, so it must be gone before the object is.
    Engine::SetModuleLoader(nullptr);
}

const std::vector<LString>& ModuleFileCache::LinesOf(const LString& path) {
    platform::FileInfo info;
    if (!platform::Stat(path, info))
        throw EDos(path);
    // A new path gets an empty record here, whose inode of 0 forces the first read.
    File& file = FFiles[path.ToStdString()];
    if (!SameFile(file.info, info) || file.info.inode == 0) {
        LString text;
        if (!platform::ReadWholeFile(path, text))
            throw EDos(path);
        // Stored only after a successful read, so a failed one is tried again at the next call.
        file.info = info;
        file.lines = Engine::SplitLines(text.View());
    }
    return file.lines;
}
