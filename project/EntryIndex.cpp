/*
 * Turns keys computed from entry lines into positions in the list. Adding and finding build their
 * keys with the same helpers, so a change to a key's form must be made there, for both sides. The
 * maps hold positions, not lines, so removing or reordering lines calls for a Rebuild, while Add
 * suits only an append.
 */
#include "project/EntryIndex.h"

#include "project/ProjectEntry.h"

namespace {

std::string SourceKey(const LString& path) {
    return path.UpperCase().ToStdString();
}

int Lookup(const std::unordered_map<std::string, int>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? -1 : found->second;
}

} // namespace

std::string EntryIndex::NameKey(const LString& path) {
    std::string key = BaseName(path).UpperCase().ToStdString();
    // The NUL keeps the two parts apart; without it "AB" with "C" and "A" with "BC" would give one
    // key.
    key += '\0';
    key += ExtensionClass(path).ToStdString();
    return key;
}

void EntryIndex::Rebuild(const std::vector<LString>& lines) {
    FBySource.clear();
    FByName.clear();
    FByOutput.clear();
    FBySource.reserve(lines.size());
    FByName.reserve(lines.size());
    FByOutput.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        Add(lines[i], static_cast<int>(i));
}

void EntryIndex::Add(const LString& line, int index) {
    const LString source = EntryFieldOf(line, EntryField::Source);
    // emplace keeps the first entry of a key.
    FBySource.emplace(SourceKey(source), index);
    FByName.emplace(NameKey(source), index);
    FByOutput.emplace(EntryFieldOf(line, EntryField::Output).ToStdString(), index);
}

int EntryIndex::FindSource(const LString& path) const {
    return Lookup(FBySource, SourceKey(path));
}

int EntryIndex::FindName(const LString& path) const {
    return Lookup(FByName, NameKey(path));
}

int EntryIndex::FindOutput(const LString& output) const {
    return Lookup(FByOutput, output.ToStdString());
}
