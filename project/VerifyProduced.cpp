/*
 * Keeps the files in a vector in order of arrival, with a map from normalized key to vector index
 * for lookup. Add fills both together, which keeps the stored indexes right.
 */
#include "project/VerifyProduced.h"

#include "project/VerifyLinks.h"

#include <algorithm>

void ProducedFiles::Clear() {
    FFiles.clear();
    FByKey.clear();
}

void ProducedFiles::Add(const LString& name, int entry) {
    std::string key = OutputKey(name.View());
    if (FByKey.find(key) != FByKey.end())
        return;
    // Count() is still the old size here, which is the index the push_back below gives the file.
    FByKey.emplace(key, Count());
    FFiles.push_back({name, std::move(key), entry, false});
}

int ProducedFiles::Find(std::string_view key) const {
    const auto found = FByKey.find(key);
    return found == FByKey.end() ? -1 : found->second;
}

std::vector<const ProducedFiles::File*> ProducedFiles::Unreferenced() const {
    std::vector<const File*> files;
    for (const File& file : FFiles)
        if (!file.referenced)
            files.push_back(&file);
    // Keys are upper-cased, so byte order is the program's order of names.
    std::sort(files.begin(), files.end(),
              [](const File* a, const File* b) { return a->key < b->key; });
    // The pointers go into FFiles, so a later Add or Clear can leave them dangling.
    return files;
}
