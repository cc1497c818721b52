#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// Watches folder trees for files being written, moved or deleted (inotify).
// Folders created inside a watched tree are watched as they appear.
class FileWatch {
public:
    FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();

    // Watches `folder` (a native path) and every folder below it, except the
    // folders named in `skip` and their contents. False when the folder
    // cannot be watched.
    bool WatchTree(const std::string& folder);
    void Skip(const std::string& folder) { FSkip.push_back(folder); }

    // Waits up to `timeoutMs` for changes and gives the native paths of the
    // changed files (none after the timeout). Changes that follow within
    // `settleMs` of the first one are taken along.
    std::vector<std::string> Wait(int timeoutMs, int settleMs = 15);
    // Forgets the changes that have arrived so far.
    void Drain();

private:
    bool Skipped(const std::string& folder) const;
    void AddOne(const std::string& folder);
    void ReadEvents(std::vector<std::string>& changed);

    int FFd = -1;
    std::map<int, std::string> FFolders;
    std::vector<std::string> FSkip;
};

} // namespace platform
