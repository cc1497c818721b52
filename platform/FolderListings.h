#pragma once

// Listings of folders kept while a FolderListingScope lives (FileSystem.h),
// for the case-insensitive lookup of names that do not exist as written.
// Internal to the file-system edge.

#include <string>
#include <string_view>

namespace platform::listings {

// The program's order of native (UTF-8) names: by the code page without
// regard to case, then by their bytes.
bool NameBefore(const std::string& a, const std::string& b);

// Answers the lookup of `nameUtf8` in the native `folder` from its listing
// when a scope is active: true when it answered, with `present` telling
// whether the folder holds the name in some letter case (then `found` is
// its spelling: the exact one when present, else the first in the program's
// order). False when no scope is active or the folder cannot be listed; the
// caller then reads the folder itself.
bool Find(const std::string& folder, std::string_view nameUtf8, std::string& found, bool& present);

// The edge is about to remove the name `removed` and create `created`
// (either may be null): a kept listing of their folders that another
// program made stale is dropped.
void BeforeChange(const char* removed, const char* created);
// The edge removed the name `removed` and created `created` (either may be
// null): the kept listings of their folders follow. Keeps errno.
void NoteChange(const char* removed, const char* created);

} // namespace platform::listings
