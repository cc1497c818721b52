/*
 * Works on paths, file masks, colours and attribute lines as plain text, turning to the file
 * system only to find the real spelling of a name. Paths are split at backslashes into components,
 * compared or resolved one by one and joined again. The file-type tests compare extensions or
 * masks from the configured lists. Most helpers pass string views around, so the text behind a
 * view has to outlive it.
 */
#include "common/PathHelpers.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/UiHost.h"
#include "platform/FileSystem.h"

#include <string_view>

namespace {

// Gives one part more than there are separators and keeps empty parts: "\a" gives "" and "a", and
// an empty text gives one empty part. The parts are views into `text`.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool HasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':';
}

bool IsPosixPath(std::string_view p) {
    return !p.empty() && p[0] == '\\';
}

// Same drive: the same letter before ":", or both POSIX paths.
bool SameDrive(std::string_view a, std::string_view b) {
    if (HasDrive(a) && HasDrive(b))
        return EqualNoCase(a.substr(0, 1), b.substr(0, 1));
    return IsPosixPath(a) && IsPosixPath(b);
}

// "C:\" and "\" count as rooted, but "C:a" does not, since it depends on the drive's current
// folder.
bool IsRootedPath(std::string_view p) {
    return (p.size() > 2 && p[1] == ':' && p[2] == '\\') || IsPosixPath(p);
}

// The last component of a path.
std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Text after the last dot, the whole text without one.
std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Base and extension split at the last dot; without one the base is empty.
void SplitAtLastDot(std::string_view text, std::string_view& base, std::string_view& extension) {
    // "a.b.htm" splits into "a.b" and "htm".
    const size_t dot = text.find_last_of('.');
    if (dot == std::string_view::npos) {
        base = std::string_view();
        extension = text;
    } else {
        base = text.substr(0, dot);
        extension = text.substr(dot + 1);
    }
}

// Joins from index `first` to the end; a `first` at or past the end gives an empty text.
LString Join(const std::vector<std::string_view>& parts, size_t first) {
    LString result;
    for (size_t i = first; i < parts.size(); ++i) {
        if (i > first)
            result += '\\';
        result += parts[i];
    }
    return result;
}

} // namespace

// Drops the leading components both paths share and climbs out of what is left of `base`. With
// target "C:\a\b\x.htm" and base "C:\a\c", "C:" and "a" are shared, "c" costs one "..\" and the
// result is "..\b\x.htm".
LString RelativePath(const LString& target, const LString& base) {
    if (!(target.Length() > 2))
        AssertionFailure("Name.Length()>2", "common", __LINE__);
    const std::string_view t = target.View();
    std::string_view b = base.View();
    // No chain of ".." leads to another drive, so the target is returned whole.
    if (!SameDrive(t, b))
        return target;
    // A folder given with its closing backslash names the same folder.
    if (!b.empty() && b.back() == '\\')
        b.remove_suffix(1);
    const std::vector<std::string_view> targetParts = SplitAt(t, '\\');
    const std::vector<std::string_view> baseParts = SplitAt(b, '\\');
    size_t i = 0; // 0-based index of the first differing component
    while (i < targetParts.size() && i < baseParts.size() &&
           EqualNoCase(targetParts[i], baseParts[i]))
        ++i;
    LString result;
    for (size_t k = i; k < baseParts.size(); ++k)
        result += "..\\";
    result += Join(targetParts, i);
    return result;
}

// Applies the components of `path` to `base` one at a time: "..\x" on "C:\a\b" first shortens it
// to "C:\a" and then gives "C:\a\x". A rooted path ignores `base`.
LString AbsolutePath(const LString& path, const LString& base) {
    const std::string_view p = path.View();
    if (IsRootedPath(p))
        return path;
    LString result = base;
    // A closing backslash would count as an extra empty component when ".." is handled. A lone "\"
    // is kept because it is the POSIX root.
    if (result.Length() > 0 && result[result.Length()] == '\\' && result.Length() > 1)
        result.Delete(result.Length(), 1);
    for (const std::string_view component : SplitAt(p, '\\')) {
        if (component == "." || component.empty())
            continue;
        if (component == "..") {
            const std::vector<std::string_view> parts = SplitAt(result.View(), '\\');
            // With a single component there is nothing left to climb, so ".." has no effect.
            if (parts.size() > 1) {
                const size_t slash = result.View().find_last_of('\\');
                result = LString(result.View().substr(0, slash));
                // Two parts mean that the cut reached the root: "C:\a" became "C:" and needs its
                // backslash back, and "\a" became empty and turns into "\".
                if (parts.size() == 2)
                    result += '\\';
            }
            continue;
        }
        // No doubled backslash after a drive reached by "..".
        if (result.IsEmpty() || result[result.Length()] != '\\')
            result += '\\';
        result += component;
    }
    return result;
}

LString EntryFilePath(const LString& path, const LString& projectFolder) {
    const LString& library = LibraryFolder();
    // The empty test protects path[1]. Without a configured library folder, a "%" path resolves
    // against the project folder like any other.
    const bool inLibrary = !path.IsEmpty() && path[1] == '%' && !library.IsEmpty();
    return AbsolutePath(path, inLibrary ? library : projectFolder);
}

// Rebuilds the path by asking each folder how it spells the next component. The first component of
// a longer path is taken over as given, and if any later one is missing the whole original path is
// returned, not a half-corrected one.
LString RealCasePath(const LString& path) {
    if (path.IsEmpty())
        return path;
    const std::vector<std::string_view> parts = SplitAt(path.View(), '\\');
    // A single name has no folder to search, so the walk starts at "." with index 0; otherwise
    // part 0 is the start and the walk begins at 1.
    LString result = parts.size() == 1 ? LString(".") : LString(parts[0]);
    for (size_t i = parts.size() == 1 ? 0 : 1; i < parts.size(); ++i) {
        // A separate copy, because the root needs a closing backslash for the search while
        // `result` gets its separator further down.
        LString folder = result;
        if (folder.IsEmpty())
            folder = "\\"; // the POSIX root
        else if (folder.Length() == 2 && folder[2] == ':')
            folder += '\\';
        LString found;
        if (!platform::FindEntryName(folder, LString(parts[i]), found)) {
            const int error = platform::LastError();
            if (error == platform::ErrorFileNotFound || error == platform::ErrorPathNotFound)
                return path;
            throw EDos(error, path);
        }
        result += '\\';
        result += found;
    }
    // Removes the "." that was put in front of a single name; a path given as ".\a" loses its
    // prefix here too.
    if (result.Length() > 2 && result.View().substr(0, 2) == ".\\")
        result.Delete(1, 2);
    return result;
}

bool IsHTMLFile(const LString& name) {
    const std::string_view extension = ExtensionOf(name.View());
    // Held in a local because the parts from SplitAt point into it.
    const LString masks = HTMLMasks();
    for (const std::string_view mask : SplitAt(masks.View(), ';'))
        if (EqualNoCase(ExtensionOf(mask), extension))
            return true;
    return false;
}

bool IsEditableFile(const LString& name) {
    if (IsHTMLFile(name) || MatchFilter(name, TextFilter()))
        return true;
    const std::string_view extension = ExtensionOf(name.View());
    return EqualNoCase(extension, "ZMT") || EqualNoCase(extension, "RM") ||
           EqualNoCase(extension, "CSS");
}

bool MatchMask(const LString& mask, const LString& name) {
    return platform::MatchMask(mask, name);
}

// The filter alternates descriptions and mask lists, as in "Text|*.txt;*.log|All|*.*", so the
// masks sit at the odd indexes. A name without a dot is matched with an empty base and the whole
// name as its extension.
bool MatchFilter(const LString& name, const LString& filter) {
    std::string_view nameBase, nameExtension;
    SplitAtLastDot(name.View(), nameBase, nameExtension);
    const LString base(nameBase), extension(nameExtension);
    const std::vector<std::string_view> fields = SplitAt(filter.View(), '|');
    for (size_t i = 1; i < fields.size(); i += 2) {
        for (const std::string_view mask : SplitAt(fields[i], ';')) {
            std::string_view maskBase, maskExtension;
            SplitAtLastDot(mask, maskBase, maskExtension);
            // Both halves must match: for "a.b.txt" the mask "*.txt" compares "*" with "a.b" and
            // "txt" with "txt".
            if (MatchMask(LString(maskBase), base) && MatchMask(LString(maskExtension), extension))
                return true;
        }
    }
    return false;
}

bool IsLatinLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The input holds red in its lowest byte, while the output starts with red, so the outer bytes
// change places: 0x112233 gives "332211".
LString ColorToHex(unsigned colour) {
    const unsigned red = colour & 0xFF;
    const unsigned green = (colour >> 8) & 0xFF;
    const unsigned blue = (colour >> 16) & 0xFF;
    return LString::Hex((red << 16) | (green << 8) | blue, 6);
}

// Sets, replaces or removes one NAME=value line. `name` has to be upper case, because the name in
// each line is upper-cased before the comparison while `name` is used as it is.
void SetAttributeValue(std::vector<LString>& lines, const LString& name, const LString& value) {
    LString quoted;
    for (const char c : value.View()) {
        if (c == '"')
            quoted += "&quot;";
        else
            quoted += c;
    }
    // Whole numbers are stored bare, as in WIDTH=10; other values are put in quotes, with inner
    // quotes written as &quot; so that they cannot end the value early.
    const LString stored = value.IsInt() ? value : "\"" + quoted + "\"";
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const std::string_view line = it->View();
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || LString(line.substr(0, eq)).UpperCase() != name)
            continue;
        // Erasing invalidates the iterator, which is why the function returns right after the
        // first match. A replaced line keeps its own spelling of the name.
        if (value.IsEmpty())
            lines.erase(it);
        else
            *it = LString(line.substr(0, eq)) + "=" + stored;
        return;
    }
    if (!value.IsEmpty())
        lines.push_back(name + "=" + stored);
}

bool PollBreak() {
    return UserInterface().PollBreak();
}

// The folder is dropped and the two source extensions become ".html": "C:\p\index.zmt" gives
// "index.html", while "logo.gif" stays "logo.gif".
LString DefaultOutputName(const LString& path) {
    const std::string_view name = FileNameOf(path.View());
    // Searched after the folder is cut off, so a dot in a folder name cannot be taken for the
    // extension.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (EqualNoCase(extension, "ZMT") || EqualNoCase(extension, "RM"))
            return LString(name.substr(0, dot)) + ".html";
    }
    return LString(name);
}
