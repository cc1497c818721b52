/*
 * Splits command lines into arguments and runs child processes through posix_spawn, holding each
 * by a pid that is -1 when there is nothing to wait for. Start checks the folder, queues the
 * child's folder change and redirections, resolves the program and spawns it. Both waiting calls
 * go through Reap, which drops the pid once waitpid gives a final answer, so a number the system
 * reuses is not waited for. Detach passes a child still held to a background thread; Start, move
 * assignment and destruction call it before letting go of a pid.
 */
#include "platform/Process.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr int PollIntervalMs = 20;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A child killed by signal 9 gives 137, the same value as a plain exit with 137.
int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Reaps a child nobody waits for any more, so it does not stay a zombie.
void ReapInBackground(pid_t pid) {
    // The thread copies the pid, so it may outlive the Process object that held it.
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// A descriptor that becomes readable when the child ends, or -1 where the
// kernel does not offer one.
int OpenPidDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    // A kernel without this call gives -1 too, and Wait then falls back to sleeping.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The program `name` found on PATH (an empty entry is the current folder,
// as for execvp). 0 and `path` set when found; else 2, or 5 when only files
// that may not be executed carry the name.
int FindOnPath(const std::string& name, const std::string& currentFolder, std::string& path) {
    // With PATH "/a::b" and the current folder "/w", the folders tried are "/a", "/w" and "/w/b".
    const char* variable = std::getenv("PATH");
    const std::string list = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    bool refused = false;
    size_t start = 0;
    // The "<=" lets a trailing colon count as an empty entry: after "/bin:" start is 5, equal to
    // the size, and one more pass runs.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            folder = currentFolder;
        else if (folder[0] != '/')
            folder = currentFolder + "/" + folder;
        const std::string candidate = folder + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (::access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return 0;
        }
        refused = true;
    }
    return refused ? ErrorAccessDenied : ErrorFileNotFound;
}

// posix_spawn file actions, destroyed with the object.
class FileActions {
public:
    FileActions() { FOk = ::posix_spawn_file_actions_init(&FActions) == 0; }
    ~FileActions() {
        if (FOk)
            ::posix_spawn_file_actions_destroy(&FActions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool Ok() const { return FOk; }
    posix_spawn_file_actions_t* Get() { return &FActions; }

private:
    posix_spawn_file_actions_t FActions;
    bool FOk;
};

} // namespace

// Quotes are counted as a run and judged at the next other character: one toggles grouping, two
// cancel out, and the third in a row adds a literal quote and restarts the count. So `a "b c"`
// gives `a` and `b c`, while `""` alone gives no argument, since empty ones are dropped. An
// unclosed quote groups everything up to the end.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inQuote = false;
    int quotes = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        const bool atEnd = i == line.size();
        const char c = atEnd ? '\0' : line[i];
        if (!atEnd && c == '"') {
            ++quotes;
            if (quotes == 3) {
                quotes = 0;
                current += '"';
            }
            continue;
        }
        if (quotes == 1)
            inQuote = !inQuote;
        quotes = 0;
        if (atEnd)
            break;
        if (!inQuote && IsBlank(c)) {
            if (!current.empty())
                args.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is emptied before the next
            // argument.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        args.push_back(std::move(current));
    return args;
}

// The source loses its pid, so its destructor does not reap the child that now belongs here.
Process::Process(Process&& other) noexcept : FPid(other.FPid) {
    other.FPid = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Detach();
        FPid = other.FPid;
        other.FPid = -1;
    }
    return *this;
}

Process::~Process() {
    Detach();
}

bool Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
    Detach();
    if (argv.empty() || argv[0].empty()) {
        SetLastError(ErrorFileNotFound);
        return false;
    }
    const std::string folder =
        NativePath(options.folder.IsEmpty() ? CurrentFolder() : options.folder);
    if (folder.empty())
        return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ErrorDirectory);
        return false;
    }
    FileActions actions;
    if (!actions.Ok()) {
        SetLastError(ErrorNotEnoughMemory);
        return false;
    }
    // File actions run in the child in the order added, so the folder change comes before the
    // output file is opened.
    int r = ::posix_spawn_file_actions_addchdir_np(actions.Get(), folder.c_str());
    std::string output;
    if (r == 0 && !options.outputFile.IsEmpty()) {
        output = NativePath(options.outputFile);
        if (output.empty())
            return false;
        r = ::posix_spawn_file_actions_addopen(actions.Get(), 1, output.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (r == 0)
            r = ::posix_spawn_file_actions_addopen(actions.Get(), 2, "/dev/null", O_WRONLY, 0);
    }
    if (r != 0)
        return FailFromErrno(r);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which stay alive until the spawn returns.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // A bare name is looked up on PATH here, so the error tells whether it
    // exists; a path is relative to the child's working folder.
    std::string program = argv[0];
    // The C string would end at an embedded NUL and name a different file.
    if (program.find('\0') != std::string::npos) {
        SetLastError(ErrorInvalidName);
        return false;
    }
    if (program.find('/') == std::string::npos) {
        // `program` is both the name and the result; this works because FindOnPath writes the
        // result only just before returning.
        const int error = FindOnPath(program, folder, program);
        if (error != 0) {
            SetLastError(error);
            return false;
        }
    } else if (program[0] != '/') {
        // The access check after a failed spawn runs in this process, whose current folder may
        // differ from the child's.
        program = folder + "/" + program;
    }
    pid_t pid = -1;
    r = ::posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, args.data(), environ);
    if (r != 0) {
        // A missing output folder shows as the spawn failing too.
        if (!output.empty() && r == ENOENT && ::access(program.c_str(), F_OK) == 0)
            return FailFromErrno(r, output);
        return FailFromErrno(r, program);
    }
    FPid = pid;
    return true;
}

Process::WaitResult Process::Reap(bool block, int& exitCode) {
    if (FPid <= 0) {
        SetLastError(ErrorInvalidHandle);
        return WaitResult::Failed;
    }
    int status;
    pid_t r;
    do {
        r = ::waitpid(FPid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Only a non-blocking call gets 0 here; the pid stays for the next try.
    if (r == 0)
        return WaitResult::Running;
    // Cleared on failure as well, so a later wait reports ErrorInvalidHandle. `exitCode` is
    // written only when the child has ended.
    FPid = -1;
    if (r < 0) {
        FailFromErrno(errno);
        return WaitResult::Failed;
    }
    exitCode = ExitCodeOf(status);
    return WaitResult::Ended;
}

// False also covers a failed wait; IsStarted stays true only while the child is still held.
bool Process::TryWait(int& exitCode) {
    return Reap(false, exitCode) == WaitResult::Ended;
}

bool Process::Wait(int& exitCode, const std::function<void()>& poll) {
    if (!poll || FPid <= 0)
        return Reap(true, exitCode) == WaitResult::Ended;
    const int pidFd = OpenPidDescriptor(FPid);
    int sleepMs = 1;
    WaitResult result;
    while ((result = Reap(false, exitCode)) == WaitResult::Running) {
        poll();
        if (pidFd >= 0) {
            // Wakes as soon as the child ends, or after 20 ms to call `poll` again.
            struct pollfd p = {pidFd, POLLIN, 0};
            ::poll(&p, 1, PollIntervalMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            // Pauses grow 1, 2, 4, 8, 16, then stay at 20 ms, so short-lived children are noticed
            // quickly.
            sleepMs = std::min(sleepMs * 2, PollIntervalMs);
        }
    }
    if (pidFd >= 0)
        ::close(pidFd);
    return result == WaitResult::Ended;
}

void Process::Detach() {
    if (FPid > 0)
        ReapInBackground(FPid);
    FPid = -1;
}

} // namespace platform
