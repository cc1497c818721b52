#pragma once

// The steps of a safe save, shared by the direct saves and the save queue.
// Each function sets the last error when it fails.

#include "base/LString.h"

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform::safewrite {

// What a save replaces: the real file behind a link, whether it exists and
// the mode the new file gets.
struct Target {
    std::string named; // the name as the caller gave it, resolved
    std::string path;  // the file that is replaced
    bool exists = false;
    mode_t mode = 0666;
};

// The open source of a copy.
struct CopySource {
    int fd = -1;
    std::string name; // for errors
    mode_t mode = 0666;
    timespec writeTime{};
};

// Checks that `path` may be replaced by a save: not held open against
// deletion, not a folder, not read-only.
bool PrepareWrite(const LString& path, Target& target);
// The same for a copy of the open file `in` over `to` (native), refusing an
// existing target without `overwrite`.
bool PrepareCopy(int in, const std::string& from, const std::string& to, bool overwrite,
                 CopySource& source, Target& target);

// A new temporary file beside the target, filled with `data` (or the rest of
// the source, with the source's last-write time) but not yet synced; its
// descriptor, or -1 when it failed (the temporary file is then gone).
int WriteUnsynced(const Target& target, std::string_view data, std::string& tempPath);
int CopyUnsynced(const CopySource& source, const Target& target, std::string& tempPath);

// Syncs and closes a filled temporary file; removes it on failure.
bool SyncAndClose(int fd, const std::string& tempPath, const std::string& target);
// Moves a synced temporary file to its name; removes it on failure.
bool Commit(const std::string& tempPath, const std::string& target, bool replace);

// The folder of a native path ("." for a bare name, "/" at the root).
std::string ParentOf(const std::string& native);
// Syncs a folder after a rename into it; a folder that cannot be opened or
// synced by its file system's nature is no failure.
bool SyncFolder(const std::string& folder);

} // namespace platform::safewrite
