#pragma once

#include "base/LString.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// Safe saves of many files with one wait for the disk per batch instead of
// one per file. Each file is checked and written to a temporary file beside
// its name at once, as WriteFileAtomic and CopyFile do. A batch is committed
// when it is full, when Finish is called, or when someone names one of its
// files: its temporary files are synced side by side, each is renamed over
// its name and the folders are synced. So after a crash every
// file is its old or its new complete self, as with a direct save.
//
// The file-system edge commits the batch before it resolves a path that is
// pending (NativePath) or lists a folder, so the program never sees the old
// file of a save it made.
class SaveQueue {
public:
    explicit SaveQueue(size_t batchFiles = 500);
    // Commits what is pending; a failure left unreported is dropped.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // As WriteFileAtomic without a backup, and CopyFile over an existing
    // file. False with the last error set when this save or the commit of an
    // earlier one failed; FailedPath() tells which file.
    bool WriteFile(const LString& path, std::string_view data);
    bool CopyFile(const LString& from, const LString& to);
    // Commits every pending save; false as above.
    bool Finish();

    // The program path of the file whose save failed.
    const LString& FailedPath() const { return FFailedPath; }

    // Commits the pending saves (the edge calls it; failures are kept for
    // the next call above).
    void Commit();

private:
    struct Pending {
        std::string temp;
        std::string target; // the file replaced
        std::string named;  // what the edge resolves the caller's path to
        LString path;       // as the caller named it, for errors
    };

    bool Add(int fd, std::string temp, std::string target, std::string named, const LString& path);
    bool SyncTemporaries();
    bool Failed(const LString& path);
    bool TakeFailure();

    size_t FBatchFiles;
    std::vector<Pending> FPending;
    int FError = 0; // the first failure of a commit, 0 when none
    LString FErrorPath;
    LString FFailedPath;
};

} // namespace platform
