/*
 * Keeps one inotify watch per folder and turns the kernel's events into the paths of changed
 * files. A map from watch descriptor to folder path ties the two together: adding a folder fills
 * it, reading events looks it up and adds folders that appear later. Waiting polls the descriptor,
 * reads what is there and lingers briefly for changes that belong together. Folders to skip must
 * be named before the tree is watched, as they are checked only when a folder is added.
 */
#include "platform/FileWatch.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// IN_CREATE is there for new folders. IN_ONLYDIR refuses a path that is not a folder, and
// IN_EXCL_UNLINK ends events for files already unlinked but still open.
constexpr uint32_t WatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                   IN_CREATE | IN_ONLYDIR | IN_EXCL_UNLINK;

// Names editors and the program itself write beside the files: backups,
// swap and temporary files.
bool Ignored(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.back() == '~')
        return true;
    const auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith(".bak") || endsWith(".swp") || endsWith(".tmp");
}

} // namespace

FileWatch::FileWatch() : FFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

FileWatch::~FileWatch() {
    if (FFd >= 0)
        ::close(FFd);
}

bool FileWatch::Skipped(const std::string& folder) const {
    // The slash test keeps skipping to whole components: "/a/b" covers "/a/b/c" but not "/a/bc".
    for (const std::string& skip : FSkip)
        if (folder == skip ||
            (folder.size() > skip.size() && folder.compare(0, skip.size(), skip) == 0 &&
             folder[skip.size()] == '/'))
            return true;
    return false;
}

void FileWatch::AddOne(const std::string& folder) {
    if (Skipped(folder))
        return;
    const int wd = ::inotify_add_watch(FFd, folder.c_str(), WatchedEvents);
    if (wd < 0)
        return;
    FFolders[wd] = folder;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> children;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name[0] == '.')
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link to a folder is not entered and cannot lead the
        // walk in a circle.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            children.push_back(path);
    }
    ::closedir(dir);
    // Descending after closedir keeps a single folder handle open, however deep the tree is.
    for (const std::string& child : children)
        AddOne(child);
}

bool FileWatch::WatchTree(const std::string& folder) {
    if (FFd < 0)
        return false;
    const size_t before = FFolders.size();
    AddOne(folder);
    return FFolders.size() > before;
}

void FileWatch::ReadEvents(std::vector<std::string>& changed) {
    alignas(inotify_event) char buffer[16384];
    // The descriptor is non-blocking, so the loop ends when the queue is empty.
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advances before any continue below. The name's padded length is part of the step: a
            // 16-byte header with len 16 puts the next event at 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = FFolders.find(event->wd);
            if (folder == FFolders.end() || event->len == 0)
                continue;
            const std::string name = event->name;
            const std::string path = folder->second + "/" + name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    AddOne(path);
                continue;
            }
            if ((event->mask & IN_CREATE) || Ignored(name))
                continue;
            changed.push_back(path);
        }
    }
}

std::vector<std::string> FileWatch::Wait(int timeoutMs, int settleMs) {
    std::vector<std::string> changed;
    if (FFd < 0)
        return changed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd p{FFd, POLLIN, 0};
        // A negative timeout would make poll wait without end.
        const int r = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (r < 0 && errno == EINTR)
            return changed;
        if (r > 0)
            ReadEvents(changed);
        if (changed.empty()) {
            if (left <= 0)
                return changed;
            // Only ignored names or folders came, so the wait goes on for the time left.
            continue;
        }
        // Take along what the same save writes right after.
        pollfd more{FFd, POLLIN, 0};
        // The settle time starts anew after each batch.
        while (::poll(&more, 1, settleMs) > 0)
            ReadEvents(changed);
        return changed;
    }
}

void FileWatch::Drain() {
    std::vector<std::string> ignored;
    if (FFd >= 0)
        ReadEvents(ignored);
}

} // namespace platform
