#pragma once

#include "base/LString.h"

#include <string_view>
#include <vector>

// The tag database: for every known tag its items "attribute=value" (from
// Tags.dat), and the attribute list (Attributes.dat). Lists are sorted and
// searched without regard to case.
class TagDatabase {
public:
    // Each line of `tags` is a tag name, a blank (space or tab) and a comma
    // text of items; lines with an empty name are skipped. `attributes` is one
    // attribute per line. Any bytes are accepted.
    void SetText(const LString& tags, const LString& attributes);

    // The value of the item named `attribute` of `tag`'s entry; empty when
    // the tag is unknown or has no such item.
    LString AttrValue(std::string_view tag, std::string_view attribute) const;
    // The items of a tag, empty when it is unknown.
    const std::vector<LString>* Items(std::string_view tag) const;
    int TagCount() const { return static_cast<int>(FTags.size()); }
    const std::vector<LString>& Attributes() const { return FAttributes; }

private:
    struct Entry {
        LString Name;
        std::vector<LString> Items;
    };
    std::vector<Entry> FTags; // sorted by name; the first of equal names wins
    std::vector<LString> FAttributes;
};

// Splits a comma text: items are separated by commas or blanks (bytes up to
// space); an item starting with a double quote runs to the next single double
// quote, a doubled one standing for itself (an unclosed one runs to the end).
std::vector<LString> SplitCommaText(std::string_view text);

// Reads Attributes.dat and Tags.dat from ProgramDir into the program's tag
// database; the current folder stays as it was. A folder or file that cannot
// be read raises EDos naming it; the database then keeps its previous contents.
void LoadTagDatabase();
const TagDatabase& Tags();
// Tags().AttrValue(tag, attribute).
LString TagAttrValue(std::string_view tag, std::string_view attribute);
