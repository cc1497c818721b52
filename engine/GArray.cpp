/*
 * A variable table that records its changes since the last save as a clear flag, killed keys and
 * set keys. ApplyChangesTo replays the record on another table in the fixed order clear, kills,
 * sets, so the changing methods must keep it such that this order gives the right outcome.
 * MarkSaved empties the record.
 */
#include "engine/GArray.h"

#include "base/Errors.h"
#include "common/Messages.h"

GArray::GArray(LString name, LString folder)
    : FName(std::move(name)), FFileName(FName + ".^"), FFolder(std::move(folder)) {}

void GArray::Set(std::string_view key, LString value) {
    // Checked first, so a refused value leaves both the table and the record as they were.
    if (key.size() > MaxFieldLength || value.Length() > MaxFieldLength)
        throw MError(Engine::ErrRange, MesName("TableFieldTooLong"));
    TVariables::Set(key, std::move(value));
    // Only the key is noted, as the replay reads the current value. An earlier kill of the key
    // stays, since kills are replayed before sets.
    if (FSets.find(key) == FSets.end())
        FSets.emplace(key);
    FModified = true;
}

void GArray::Remove(std::string_view key) {
    TVariables::Remove(key);
    NoteKill(key, false);
    FModified = true;
}

void GArray::KillTree(std::string_view key) {
    TVariables::KillTree(key);
    NoteKill(key, true);
    FModified = true;
}

void GArray::Clear() {
    TVariables::Clear();
    // Earlier kills and sets no longer matter once the replay starts from an empty table.
    FCleared = true;
    FKills.clear();
    FSets.clear();
    FModified = true;
}

namespace {

// Erases `key` and, with `descendants`, the keys that extend it; they follow
// it directly in key order.
template <typename Keys, typename KeyOf>
void EraseKeys(Keys& keys, std::string_view key, bool descendants, KeyOf keyOf) {
    // With A, A(1) and B in the set and A as key, A goes first, then the loop erases A(1) and
    // stops at B.
    auto at = keys.lower_bound(key);
    if (at != keys.end() && CompareKeys(keyOf(*at).View(), key) == 0)
        at = keys.erase(at);
    while (descendants && at != keys.end() && IsDescendantKey(keyOf(*at).View(), key))
        at = keys.erase(at);
}

} // namespace

void GArray::NoteKill(std::string_view key, bool withDescendants) {
    // What was set there before is gone; a kill of the whole subtree also
    // covers the kills inside it.
    EraseKeys(FSets, key, withDescendants, [](const LString& k) -> const LString& { return k; });
    bool descendants = withDescendants;
    if (withDescendants) {
        EraseKeys(FKills, key, true,
                  [](const auto& entry) -> const LString& { return entry.first; });
    } else if (const auto at = FKills.find(key); at != FKills.end()) {
        // An earlier kill of the whole subtree must survive a later kill of the key alone, so its
        // flag is carried over.
        descendants = at->second;
        FKills.erase(at);
    }
    FKills.emplace(LString(key), descendants);
}

void GArray::ApplyChangesTo(GArray& other) const {
    // The calls name the base class so that `other` changes without noting it in its own record.
    if (FCleared)
        other.TVariables::Clear();
    for (const auto& [key, descendants] : FKills) {
        if (descendants)
            other.TVariables::KillTree(key.View());
        else
            other.TVariables::Remove(key.View());
    }
    for (const LString& key : FSets) {
        if (const LString* value = Get(key.View()))
            other.TVariables::Set(key.View(), *value);
    }
}

void GArray::TakeEntries(GArray& other) {
    // Only the entries change places; each table keeps its own change record.
    FEntries.swap(other.FEntries);
}

void GArray::MarkSaved() {
    FCleared = false;
    FKills.clear();
    FSets.clear();
    FModified = false;
}

void GArray::SetSeenFile(FileSeen state, const platform::FileInfo& file) {
    FSeen = state;
    FSeenFile = file;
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
    // LString counts characters from 1, so this index is the last one; a folder ending in a
    // backslash gets no second.
    if (path.IsEmpty() || path[path.Length()] != '\\')
        path += '\\';
    path += fileName;
    return path;
}
