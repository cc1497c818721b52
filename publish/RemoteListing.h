#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <vector>

// One entry of a server's LIST answer.
struct RemoteFile {
    LString Name;
    int64_t Size = 0;
    bool IsDirectory = false;
    bool IsLink = false;
    // As listed (taken as UTC), to the minute.
    platform::DateTime Time{1970, 1, 1, 0, 0, 0};
    int64_t Seconds() const; // since 1970-01-01 UTC
};

enum class ListingFormat { Unix, Dos };

// The format of a listing, from its first line: DOS when the text before the
// first "-" is an integer ("12-31-19  11:59PM  <DIR>  name"), else Unix
// ("-rw-r--r-- 1 owner group 1234 Dec 31 23:59 name").
ListingFormat DetectListingFormat(const LString& firstLine);

// The entries of LIST lines. Empty lines, "total" lines and the "." and ".."
// entries are skipped; names come from the rest of the raw line, so that
// spaces in them survive. A Unix date without a year is in the year of `now`
// (UTC, when the listing was requested), or in the year before when that
// would lie more than a day after `now`. A line whose date or size cannot be
// read raises an Exception naming the line.
std::vector<RemoteFile> ParseRemoteListing(const std::vector<LString>& lines,
                                           const platform::DateTime& now);

// Whether a name read from a listing may be used in a command: a plain name
// of the listed folder, without "/", "\", control bytes (below 32, 127), and
// not "." or "..". A server can list any text; the others are left alone.
bool IsPlainListedName(const LString& name);
