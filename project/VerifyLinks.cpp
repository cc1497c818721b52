/*
 * Brings links and output names into one form of key, so that a link can be looked up among the
 * produced files. A written attribute value loses its quotes and blanks in UrlValue,
 * IsExternalLink sorts out addresses outside the project, SplitLink separates file, query and
 * anchor, and LinkKey resolves the file against the page's folder. OutputKey makes the key of an
 * output name. Both kinds of key go through AppendComponents and JoinUpper, so a change there must
 * suit both.
 */
#include "project/VerifyLinks.h"

#include "base/CodePage.h"
#include "common/PathHelpers.h"

#include <vector>

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSchemeByte(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Without a "?" find gives npos, and substr then takes the whole path.
std::string_view WithoutQuery(std::string_view path) {
    return path.substr(0, path.find('?'));
}

// %XX escapes decoded; a "%" not followed by two hex digits stays.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a%20b" becomes "a b"; in "100%" the bounds test fails and the "%" is kept.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Appends the components of `path` to `parts`, resolving "." and "..".
// False when ".." climbs above the start or the path ends in a folder.
bool AppendComponents(std::string_view path, std::vector<std::string_view>& parts) {
    // The parts are views into `path`, which must outlive them. Components are stored before the
    // result is known: "docs\" returns false yet leaves "docs" in `parts`, which LinkKey relies
    // on.
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        const bool last = end >= path.size();
        if (part == "..") {
            if (parts.empty())
                return false;
            // "a/../b" leaves "b". Empty components and "." add nothing, so "a//./b" equals "a/b".
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (last)
            return !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
}

// Joins with a backslash and upper-cases by the program's code page: "img" and "a.gif" give
// "IMG\A.GIF".
std::string JoinUpper(const std::vector<std::string_view>& parts) {
    const CodePage& page = CodePage::Current();
    std::string key;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            key += '\\';
        for (const char c : parts[i])
            key += static_cast<char>(page.Upper(static_cast<unsigned char>(c)));
    }
    return key;
}

} // namespace

std::string_view LinkValue(std::string_view v) {
    for (const char quote : {'"', '\''}) {
        if (v.size() >= 2 && v.front() == quote && v.back() == quote)
            return v.substr(1, v.size() - 2);
        // A closing slash right behind the quoted value is dropped together with the quotes.
        if (v.size() >= 3 && v.front() == quote && v.back() == '/' && v[v.size() - 2] == quote)
            return v.substr(1, v.size() - 3);
    }
    return v;
}

std::string_view UrlValue(std::string_view written) {
    constexpr std::string_view blanks = " \t\n\f\r";
    std::string_view value = LinkValue(written);
    const size_t first = value.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

// External means a leading "//" or a scheme before the first colon. "mailto:x" qualifies; "c:\x"
// does not, as one letter is taken for a drive, nor does "a/b:c", where "/" cannot stand in a
// scheme.
bool IsExternalLink(std::string_view value) {
    if (value.size() >= 2 && value[0] == '/' && value[1] == '/')
        return true;
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(value[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!IsSchemeByte(value[i]))
            return false;
    return true;
}

// The last "#" starts an anchor when nothing or an HTML file name stands before it: "a.htm?x#top"
// gives file "a.htm", a query and anchor "top". Otherwise it stays part of the name, as in
// "img#1.gif".
LinkParts SplitLink(std::string_view value) {
    LinkParts parts;
    const size_t hash = value.rfind('#');
    if (hash != std::string_view::npos) {
        const std::string_view before = value.substr(0, hash);
        const std::string_view file = WithoutQuery(before);
        if (before.empty() || IsHTMLFile(LString(file))) {
            parts.file = file;
            parts.query = file.size() < before.size();
            parts.anchor = value.substr(hash + 1);
            return parts;
        }
    }
    parts.file = WithoutQuery(value);
    parts.query = parts.file.size() < value.size();
    return parts;
}

// For the page key "DOCS\A.HTM" the link "../img/b%20c.gif" gives "IMG\B C.GIF". On false `key` is
// left as it was.
bool LinkKey(std::string_view pageOutputKey, std::string_view file, std::string& key) {
    if (file.empty() || IsSeparator(file.front()))
        return false;
    std::vector<std::string_view> parts;
    const size_t folderEnd = pageOutputKey.rfind('\\');
    // The result is ignored on purpose: a path ending in a separator returns false, but its
    // folders are in `parts`.
    if (folderEnd != std::string_view::npos)
        AppendComponents(pageOutputKey.substr(0, folderEnd + 1), parts);
    // Must live until JoinUpper is done, as `parts` points into it.
    const std::string decoded =
        file.find('%') == std::string_view::npos ? std::string(file) : PercentDecoded(file);
    if (!AppendComponents(decoded, parts))
        return false;
    key = JoinUpper(parts);
    return true;
}

std::string OutputKey(std::string_view outputName) {
    std::vector<std::string_view> parts;
    if (!AppendComponents(outputName, parts)) {
        // Not a plain file name (the project check refuses such names): the
        // name itself, so that only a link written the same way matches.
        parts.assign(1, outputName);
    }
    return JoinUpper(parts);
}
