#pragma once

// The zimra executable run as a separate process: extra environment
// variables, a working folder, standard input from /dev/null and pipes on
// standard output and error, read as they come.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

struct Outcome {
    int status = -1; // exit code, or 128 + signal
    std::string out;
    std::string err;
};

// The argument and environment vectors of a zimra process: the built
// program and `arguments`; `environment` (NAME=value lines) before the
// inherited variables.
class ZimraCommand {
public:
    // A `shellPrefix` runs first in a shell that then becomes zimra (for
    // example "ulimit -s 512").
    ZimraCommand(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& shellPrefix = {})
        : FArgs{std::string(ZIMRA_BIN_DIR) + "/zimra"}, FEnv(environment) {
        if (!shellPrefix.empty())
            FArgs = {"/bin/sh", "-c", shellPrefix + " && exec \"$0\" \"$@\"", FArgs.front()};
        FArgs.insert(FArgs.end(), arguments.begin(), arguments.end());
        for (char** e = environ; *e; ++e)
            FEnv.emplace_back(*e);
        for (std::string& arg : FArgs)
            FArgv.push_back(arg.data());
        FArgv.push_back(nullptr);
        for (std::string& e : FEnv)
            FEnvp.push_back(e.data());
        FEnvp.push_back(nullptr);
    }
    ZimraCommand(const ZimraCommand&) = delete;
    ZimraCommand& operator=(const ZimraCommand&) = delete;

    const char* Program() const { return FArgs[0].c_str(); }
    char* const* Argv() const { return FArgv.data(); }
    char* const* Envp() const { return FEnvp.data(); }

private:
    std::vector<std::string> FArgs;
    std::vector<std::string> FEnv;
    std::vector<char*> FArgv;
    std::vector<char*> FEnvp;
};

class ZimraProcess {
public:
    // `environment` holds NAME=value lines added before the inherited ones;
    // an empty `folder` keeps the test's working folder. A `shellPrefix`
    // (say "ulimit -s 512") runs in /bin/sh before zimra takes its place.
    explicit ZimraProcess(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {},
                          const std::string& folder = {}, const std::string& shellPrefix = {}) {
        int out[2], err[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        if (pipe(err) != 0) {
            close(out[0]);
            close(out[1]);
            throw std::runtime_error("pipe");
        }
        const ZimraCommand command(arguments, environment, shellPrefix);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const int spawned = posix_spawn(&FPid, command.Program(), &actions, nullptr, command.Argv(),
                                        command.Envp());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        FOut = out[0];
        FErr = err[0];
        if (spawned != 0)
            throw std::runtime_error("posix_spawn");
    }
    ~ZimraProcess() {
        if (FOut >= 0)
            close(FOut);
        if (FErr >= 0)
            close(FErr);
        if (FPid > 0 && !FReaped) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    ZimraProcess(const ZimraProcess&) = delete;
    ZimraProcess& operator=(const ZimraProcess&) = delete;

    pid_t Pid() const { return FPid; }
    void Interrupt() { kill(FPid, SIGINT); }

    // Reads until standard output has something (true) or the time is up.
    bool WaitForOutput(int milliseconds) {
        return ReadUntil([this] { return !FOutcome.out.empty(); }, milliseconds);
    }
    // Reads until standard error holds `text` (true) or the time is up.
    bool WaitForError(const std::string& text, int milliseconds) {
        return ReadUntil([&] { return FOutcome.err.find(text) != std::string::npos; },
                         milliseconds);
    }
    // Standard error so far.
    const std::string& Error() const { return FOutcome.err; }

    // Reads both pipes to their end and reaps the process.
    Outcome Finish() {
        while (ReadSome(30000)) {
        }
        int status = 0;
        waitpid(FPid, &status, 0);
        FReaped = true;
        FOutcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return FOutcome;
    }

private:
    template <typename Done>
    bool ReadUntil(Done done, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return false;
        }
        return true;
    }

    // Reads what one of the pipes has; false once both are at their end or
    // nothing came in time.
    bool ReadSome(int milliseconds) {
        pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
        if (FOut < 0 && FErr < 0)
            return false;
        if (poll(fds, 2, milliseconds) <= 0)
            return false;
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            int& fd = p.fd == FOut ? FOut : FErr;
            std::string& text = p.fd == FOut ? FOutcome.out : FOutcome.err;
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                text.append(buffer, static_cast<size_t>(n));
            }
        }
        return true;
    }

    pid_t FPid = -1;
    int FOut = -1;
    int FErr = -1;
    bool FReaped = false;
    Outcome FOutcome;
};

// Runs zimra to its end.
inline Outcome Zimra(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {},
                     const std::string& folder = {}, const std::string& shellPrefix = {}) {
    ZimraProcess process(arguments, environment, folder, shellPrefix);
    return process.Finish();
}
