/*
 * Parses the tag and attribute lists into sorted vectors and answers lookups by binary search.
 * LoadTagDatabase reads both files and fills the one shared object behind Database(), which Tags()
 * and TagAttrValue read. Until it has succeeded once, that object is empty and lookups find
 * nothing.
 */
#include "html/TagDatabase.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/TextLines.h"
#include "common/Config.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace {

bool IsCommaBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool LessNoCase(const LString& a, const LString& b) {
    return CompareNoCase(a.View(), b.View()) < 0;
}

TagDatabase& Database() {
    static TagDatabase database;
    return database;
}

LString ReadDataFile(const LString& folder, const char* name) {
    const LString path = platform::JoinPath(folder, name);
    LString text;
    if (!platform::ReadWholeFile(path, text))
        throw EDos(path);
    return text;
}

} // namespace

// The text a,"b ""c""" d gives three items: a, then b "c", then d. Two commas in a row give an
// empty item between them, but a comma at the end adds none.
std::vector<LString> SplitCommaText(std::string_view text) {
    std::vector<LString> items;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && IsCommaBlank(text[i]))
        ++i;
    while (i < n) {
        LString item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    // The pair is looked for before the closing quote is accepted; otherwise the
                    // first of two quotes would end the item.
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const size_t start = i;
            while (i < n && !IsCommaBlank(text[i]) && text[i] != ',')
                ++i;
            item = LString(text.substr(start, i - start));
        }
        items.push_back(std::move(item));
        // Blanks around a comma belong to that one separator, so "a , b" gives two items and not
        // three.
        while (i < n && IsCommaBlank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && IsCommaBlank(text[i]))
                ++i;
        }
    }
    return items;
}

void TagDatabase::SetText(const LString& tags, const LString& attributes) {
    std::vector<Entry> entries;
    Engine::ForEachNonEmptyLine(tags.View(), [&](std::string_view line) {
        const size_t blank = line.find_first_of(" \t");
        // Without a blank the whole line is the name and the entry has no items. A line that
        // begins with a blank has an empty name.
        const std::string_view name = line.substr(0, blank);
        if (name.empty())
            return;
        Entry entry;
        entry.Name = LString(name);
        if (blank != std::string_view::npos)
            entry.Items = SplitCommaText(line.substr(blank + 1));
        entries.push_back(std::move(entry));
    });
    // A stable sort keeps equal names in file order, and lower_bound in Items lands on the first
    // of them. Both must compare with CompareNoCase, or the search would miss entries.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return LessNoCase(a.Name, b.Name); });

    std::vector<LString> lines;
    Engine::ForEachNonEmptyLine(attributes.View(),
                                [&](std::string_view line) { lines.emplace_back(line); });
    std::stable_sort(lines.begin(), lines.end(), LessNoCase);

    // The members change only after both lists are complete, so an exception while parsing leaves
    // the old contents in place.
    FTags = std::move(entries);
    FAttributes = std::move(lines);
}

const std::vector<LString>* TagDatabase::Items(std::string_view tag) const {
    const auto it = std::lower_bound(FTags.begin(), FTags.end(), tag,
                                     [](const Entry& e, std::string_view name) {
                                         return CompareNoCase(e.Name.View(), name) < 0;
                                     });
    // lower_bound gives the first name not less than the tag, which may be a different name, hence
    // the second comparison. The pointer returned is good until the next SetText.
    if (it == FTags.end() || !EqualNoCase(it->Name.View(), tag))
        return nullptr;
    return &it->Items;
}

LString TagDatabase::AttrValue(std::string_view tag, std::string_view attribute) const {
    const std::vector<LString>* items = Items(tag);
    if (!items)
        return LString();
    for (const LString& item : *items) {
        const std::string_view view = item.View();
        // Only the first "=" separates, so "HREF=a=b" has the value "a=b". Items without "=" are
        // passed over.
        const size_t equals = view.find('=');
        if (equals != std::string_view::npos && EqualNoCase(view.substr(0, equals), attribute))
            return LString(view.substr(equals + 1));
    }
    return LString();
}

void LoadTagDatabase() {
    const LString& folder = ProgramDir();
    platform::FileInfo info;
    if (!platform::Stat(folder, info))
        throw EDos(folder);
    if (!info.isFolder)
        throw EDos(platform::ErrorDirectory, folder);
    const LString attributes = ReadDataFile(folder, "Attributes.dat");
    const LString tags = ReadDataFile(folder, "Tags.dat");
    // Filled apart from the shared object and moved in last, so a failed read changes nothing. The
    // move drops the old entries, and pointers obtained from Items() before it must not be used
    // afterwards.
    TagDatabase loaded;
    loaded.SetText(tags, attributes);
    Database() = std::move(loaded);
}

const TagDatabase& Tags() {
    return Database();
}

LString TagAttrValue(std::string_view tag, std::string_view attribute) {
    return Database().AttrValue(tag, attribute);
}
