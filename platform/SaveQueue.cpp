/*
 * Batches file saves so that many files share one round of disk syncs. A save writes and closes
 * its temporary file at once, then joins FPending and a process-wide table from target name to
 * queue, through which other code can force a commit. Commit syncs the temporaries, renames them,
 * syncs the folders and clears the names from the table. A commit failure waits in FError until
 * the next WriteFile, CopyFile or Finish reports it. One recursive mutex covers the table and the
 * queues, because these steps call each other while holding it.
 */
#include "platform/SaveQueue.h"

#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/PendingSaves.h"
#include "platform/SafeWriteSteps.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

// Guards the marks and every queue's state: a queue may be committed from
// any thread that names one of its files.
std::recursive_mutex queuesMutex;
// Counts the entries of the table below and changes only under the mutex. CommitFor and CommitAll
// read it without the lock, so they cost almost nothing while no save is pending.
std::atomic<int> markCount{0};
std::unordered_map<std::string, SaveQueue*> marks;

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
    // Commit erases entries from the table, so the queues are collected first; looping over the
    // table itself would use a dead iterator. The set also commits a queue with many files only
    // once.
    std::set<SaveQueue*> queues;
    for (const auto& [native, queue] : marks)
        queues.insert(queue);
    for (SaveQueue* queue : queues)
        queue->Commit();
}

} // namespace pending

SaveQueue::SaveQueue(size_t batchFiles) : FBatchFiles(batchFiles > 0 ? batchFiles : 1) {}

SaveQueue::~SaveQueue() {
    // The table holds raw pointers to this queue; the commit takes them out before the object
    // goes.
    Commit();
}

bool SaveQueue::WriteFile(const LString& path, std::string_view data) {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    // The failure of an earlier commit is reported here, before this file is touched, so the data
    // of this call is not written.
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
    if (Ops().Close(fd) != 0) {
        FailFromErrno(errno, target);
        Ops().Unlink(temp.c_str());
        return Failed(path);
    }
    pending::Add(named, *this);
    FPending.push_back({std::move(temp), std::move(target), std::move(named), path});
    // A failure in this commit does not change the result; the next call reports it.
    if (FPending.size() >= FBatchFiles)
        Commit();
    return true;
}

// Makes the temporary files' bytes durable before they are renamed: each
// file is synced on its own, by several threads when the batch is large, so
// the run waits for its own writes only, never for the whole file system.
// A file that cannot be synced is removed from the batch; the first in the
// batch's order is the one reported.
bool SaveQueue::SyncTemporaries() {
    const size_t count = FPending.size();
    std::vector<int> errors(count, 0);
    // Runs on worker threads while the caller holds the queue mutex and waits, so it must not take
    // that mutex. Each call writes only its own element of errors, which needs no lock; EIO stands
    // in for a zero errno, which would read as success.
    const auto syncOne = [&](size_t i) {
        const int fd = ::open(FPending[i].temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            errors[i] = errno ? errno : EIO;
            return;
        }
        if (Ops().Fsync(fd) != 0)
            errors[i] = errno ? errno : EIO;
        ::close(fd);
    };
    constexpr size_t FilesPerThread = 16;
    // With 100 files on 4 cores this gives min(6, 4, 8) = 4 threads; fewer than 32 files are
    // synced on this thread alone. hardware_concurrency may return 0, hence the lower bound of 1.
    const size_t threads = std::min<size_t>(
        {count / FilesPerThread, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            syncOne(i);
    } else {
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (size_t i = next++; i < count; i = next++)
                    syncOne(i);
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    if (std::all_of(errors.begin(), errors.end(), [](int e) { return e == 0; }))
        return true;
    std::vector<Pending> kept;
    for (size_t i = 0; i < count; ++i) {
        Pending& file = FPending[i];
        if (errors[i] == 0) {
            kept.push_back(std::move(file));
            continue;
        }
        if (FError == 0) {
            // The last error belongs to a thread, so it is set here and not in the workers.
            FailFromErrno(errors[i], file.temp);
            FError = LastError();
            FErrorPath = file.path;
        }
        Ops().Unlink(file.temp.c_str());
        // Commit no longer finds this file in FPending, so its mark is removed here.
        pending::Remove(file.named);
    }
    FPending.swap(kept);
    return false;
}

void SaveQueue::Commit() {
    const std::lock_guard<std::recursive_mutex> lock(queuesMutex);
    if (FPending.empty())
        return;
    // The bytes must reach the disk before the rename, or a crash could leave the name on an empty
    // or partial file. The result is not needed: failed files are gone from the batch and FError
    // holds the reason.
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
