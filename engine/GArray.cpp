#include "engine/GArray.h"

#include "base/Errors.h"
#include "common/Messages.h"

GArray::GArray(LString name, LString folder)
    : FName(std::move(name)), FFileName(FName + ".^"), FFolder(std::move(folder)) {}

void GArray::Set(std::string_view key, LString value) {
    if (key.size() > MaxFieldLength || value.Length() > MaxFieldLength)
        throw MError(Engine::ErrRange, MesName("TableFieldTooLong"));
    TVariables::Set(key, std::move(value));
    FModified = true;
}

void GArray::Remove(std::string_view key) {
    TVariables::Remove(key);
    FModified = true;
}

void GArray::KillTree(std::string_view key) {
    TVariables::KillTree(key);
    FModified = true;
}

void GArray::Clear() {
    TVariables::Clear();
    FModified = true;
}

void GArray::Load(std::string_view key, std::string_view value) {
    // Records come in key order from files this program wrote: appending at
    // the end is then the common case.
    if (FEntries.empty() || CompareKeys(FEntries.rbegin()->first, key) < 0)
        FEntries.emplace_hint(FEntries.end(), LString(key), LString(value));
    else
        TVariables::Set(key, LString(value));
}

LString GArray::PathIn(const LString& folder, const LString& fileName) {
    LString path = folder;
    if (path.IsEmpty() || path[path.Length()] != '\\')
        path += '\\';
    path += fileName;
    return path;
}
