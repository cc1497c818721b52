#include "platform/SaveQueue.h"

#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/PendingSaves.h"
#include "platform/SafeWriteSteps.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

// Guards the marks and every queue's state: a queue may be committed from
// any thread that names one of its files.
std::recursive_mutex queuesMutex;
std::atomic<int> markCount{0};
std::unordered_map<std::string, SaveQueue*> marks;

// Syncs one file that is not open any more.
bool SyncClosedFile(const std::string& native) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FailFromErrno(errno, native);
    const bool ok = Ops().Fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    return ok || FailFromErrno(err, native);
}

} // namespace

namespace pending {

void Add(const std::string& native, SaveQueue& queue) {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (marks.emplace(native, &queue).second)
        ++markCount;
}

void Remove(const std::string& native) {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (marks.erase(native) != 0)
        --markCount;
}

void CommitFor(const std::string& native) {
    if (markCount.load() == 0)
        return;
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    const auto mark = marks.find(native);
    if (mark != marks.end())
        mark->second->Commit();
}

void CommitAll() {
    if (markCount.load() == 0)
        return;
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    std::set<SaveQueue*> queues;
    for (const auto& [native, queue] : marks)
        queues.insert(queue);
    for (SaveQueue* queue : queues)
        queue->Commit();
}

} // namespace pending

SaveQueue::SaveQueue(size_t batchFiles) : FBatchFiles(batchFiles > 0 ? batchFiles : 1) {}

SaveQueue::~SaveQueue() {
    Commit();
}

bool SaveQueue::WriteFile(const LString& path, std::string_view data) {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (!TakeFailure())
        return false;
    safewrite::Target target;
    std::string temp;
    const int fd =
        safewrite::PrepareWrite(path, target) ? safewrite::WriteUnsynced(target, data, temp) : -1;
    if (fd < 0)
        return Failed(path);
    return Add(fd, std::move(temp), std::move(target.path), std::move(target.named), path);
}

bool SaveQueue::CopyFile(const LString& from, const LString& to) {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (!TakeFailure())
        return false;
    // Opening the source applies the sharing rules of the files open here.
    File source;
    const std::string native = source.OpenForReading(from) ? NativePath(to) : std::string();
    safewrite::CopySource copy;
    safewrite::Target target;
    std::string temp;
    const int fd = !native.empty() && safewrite::PrepareCopy(source.Fd(), source.NativeName(),
                                                             native, true, copy, target)
                       ? safewrite::CopyUnsynced(copy, target, temp)
                       : -1;
    if (fd < 0)
        return Failed(to);
    return Add(fd, std::move(temp), std::move(target.path), std::move(target.named), to);
}

bool SaveQueue::Finish() {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    Commit();
    return TakeFailure();
}

bool SaveQueue::Add(int fd, std::string temp, std::string target, std::string named,
                    const LString& path) {
    struct stat st;
    const dev_t device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
    if (Ops().Close(fd) != 0) {
        FailFromErrno(errno, target);
        Ops().Unlink(temp.c_str());
        return Failed(path);
    }
    pending::Add(named, *this);
    FPending.push_back({std::move(temp), std::move(target), std::move(named), path, device});
    if (FPending.size() >= FBatchFiles)
        Commit();
    return true;
}

// Makes the temporary files' bytes durable: one sync per file system, or,
// when that fails, one per file, which also tells which file failed. A file
// that cannot be synced is removed from the batch.
bool SaveQueue::SyncTemporaries() {
    std::set<dev_t> synced;
    bool ok = true;
    for (const Pending& file : FPending) {
        if (!synced.insert(file.device).second)
            continue;
        const int fd =
            ::open(safewrite::ParentOf(file.temp).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || Ops().SyncFileSystem(fd) != 0)
            ok = false;
        if (fd >= 0)
            ::close(fd);
    }
    if (ok)
        return true;
    std::vector<Pending> kept;
    for (Pending& file : FPending) {
        if (SyncClosedFile(file.temp)) {
            kept.push_back(std::move(file));
            continue;
        }
        if (FError == 0) {
            FError = LastError();
            FErrorPath = file.path;
        }
        Ops().Unlink(file.temp.c_str());
        pending::Remove(file.named);
    }
    FPending.swap(kept);
    return false;
}

void SaveQueue::Commit() {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (FPending.empty())
        return;
    SyncTemporaries();
    std::set<std::string> folders;
    for (const Pending& file : FPending) {
        if (safewrite::Commit(file.temp, file.target, true))
            folders.insert(safewrite::ParentOf(file.target));
        else if (FError == 0) {
            FError = LastError();
            FErrorPath = file.path;
        }
    }
    // The renames are kept by the disk once their folders are synced.
    for (const std::string& folder : folders) {
        if (!safewrite::SyncFolder(folder) && FError == 0) {
            FError = LastError();
            for (const Pending& file : FPending)
                if (safewrite::ParentOf(file.target) == folder)
                    FErrorPath = file.path;
        }
    }
    for (const Pending& file : FPending)
        pending::Remove(file.named);
    FPending.clear();
}

bool SaveQueue::Failed(const LString& path) {
    FFailedPath = path;
    return false;
}

bool SaveQueue::TakeFailure() {
    if (FError == 0)
        return true;
    SetLastError(FError);
    FFailedPath = FErrorPath;
    FError = 0;
    FErrorPath.Clear();
    return false;
}

} // namespace platform
