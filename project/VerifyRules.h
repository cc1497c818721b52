#pragma once

#include "base/LString.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The tag and attribute pairs whose values are links, from the file
// verify.cfg of the program folder. Each line of the file names a tag and one
// of its attributes ("A HREF"); control characters count as spaces, runs of
// spaces as one, and blank lines are skipped.
class LinkAttributes {
public:
    // Reads the file: a missing or unreadable one raises EDos naming it, a
    // malformed one (a line that is not two names, or no pair at all) an
    // Exception naming the file and the line.
    static LinkAttributes Load(const LString& path);
    // verify.cfg in the program folder.
    static LinkAttributes LoadFromProgramFolder();
    // The rules of a file's text; `fileName` names it in errors.
    static LinkAttributes Parse(const LString& text, const LString& fileName);

    // The prepared lines, "TAG ATTRIBUTE" in upper case, each pair once.
    const std::vector<LString>& Lines() const { return FLines; }
    // The link attributes (upper case) of a tag given by its upper-cased
    // name; null when the tag holds no link.
    const std::vector<std::string>* AttributesOf(std::string_view upperTag) const;

private:
    // Lookups by string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };

    std::vector<LString> FLines;
    std::unordered_map<std::string, std::vector<std::string>, NameHash, std::equal_to<>> FByTag;
};
