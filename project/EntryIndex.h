#pragma once

#include "base/LString.h"

#include <string>
#include <unordered_map>
#include <vector>

// Fast lookups over a project's entry lines: by source path (without regard
// to case), by base name and extension class, and by output name (exact).
// Each finds the first entry in list order.
class EntryIndex {
public:
    void Rebuild(const std::vector<LString>& lines);
    // Takes note of a line appended at `index`.
    void Add(const LString& line, int index);

    int FindSource(const LString& path) const;
    int FindName(const LString& path) const;
    int FindOutput(const LString& output) const;

    // The key under which FindName files a path.
    static std::string NameKey(const LString& path);

private:
    std::unordered_map<std::string, int> FBySource;
    std::unordered_map<std::string, int> FByName;
    std::unordered_map<std::string, int> FByOutput;
};
