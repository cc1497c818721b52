#pragma once

#include "base/LString.h"

#include <string>
#include <string_view>

// How site verification reads the value of a link attribute.

// The value without its enclosing double quotes; also without single quotes,
// and without the "/" of an XHTML empty tag written right after the closing
// quote (src="a.gif"/>).
std::string_view LinkValue(std::string_view written);
// A URL as the browser reads the attribute: LinkValue without the spaces,
// tabs and line ends around it.
std::string_view UrlValue(std::string_view written);

// An external link, which is not checked: the text before the first ":" is
// a URL scheme of two or more characters (a letter, then letters, digits,
// "+", "-" or "."; one letter is a drive), or the value starts with "//"
// (another host).
bool IsExternalLink(std::string_view value);

// A link split at its last "#" into a file and an anchor when the part before
// the "#" is empty or names an HTML file; otherwise the whole value is the
// file. A query ("?" and what follows) is cut from the file.
struct LinkParts {
    std::string_view file;
    std::string_view anchor;
    bool query = false; // the file part had a query
};
LinkParts SplitLink(std::string_view value);

// The lookup key of a link's file, taken relative to the folder of the page's
// output name: "/" and "\" are one separator, "." and ".." are resolved, %XX
// escapes decoded, letters upper-cased. False when the path starts at a root,
// climbs above the destination folder or names a folder.
bool LinkKey(std::string_view pageOutputKey, std::string_view file, std::string& key);

// The lookup key of an output name (relative to the destination folder).
std::string OutputKey(std::string_view outputName);
