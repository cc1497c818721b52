#pragma once

#include "base/LString.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The files a project produces, each with a flag telling whether a checked
// link points at it. Names are compared without regard to letter case and
// with "/" and "\" alike (see OutputKey); a name is kept once, with the first
// entry that produces it.
class ProducedFiles {
public:
    struct File {
        LString name; // as the entry gives it
        std::string key;
        int entry = -1; // index of the first project entry producing it
        bool referenced = false;
    };

    void Clear();
    void Add(const LString& name, int entry);
    // The index of the file with this key; -1 when none is produced.
    int Find(std::string_view key) const;
    int Count() const { return static_cast<int>(FFiles.size()); }
    File& operator[](int index) { return FFiles[static_cast<size_t>(index)]; }
    const File& operator[](int index) const { return FFiles[static_cast<size_t>(index)]; }
    // The files no link points at, in the order of their names.
    std::vector<const File*> Unreferenced() const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    std::vector<File> FFiles;
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> FByKey;
};
