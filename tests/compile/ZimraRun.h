/*
 * Spawns a program in the constructor and collects its standard error through a pipe. WaitForError
 * and Finish both pull from that pipe through ReadSome, which appends to one growing buffer that
 * Error exposes. Interrupt belongs before Finish, because Finish reaps the process and its pid may
 * then be reused.
 */
#pragma once

// The zimra executable started as a separate process with extra environment
// variables, in a given working folder, its standard error read as it comes.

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

class ZimraRun {
public:
    ZimraRun(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}, const std::string& folder = {}) {
        int err[2];
        if (pipe(err) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::string> args = {std::string(ZIMRA_BIN_DIR) + "/zimra"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // The pointers go straight into the strings, so args must be complete before this loop and
        // stay unchanged until the spawn.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The caller's entries come before the inherited ones; with a duplicate name both are
        // passed, and a lookup from the front, as in glibc's getenv, finds the caller's.
        std::vector<std::string> env(environment);
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        // The folder changes only in the child; the parent's working directory stays as it is.
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const int spawned =
            posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held this write end open, reading would never reach end of file.
        close(err[1]);
        FErr = err[0];
        if (spawned != 0)
            throw std::runtime_error("posix_spawn");
    }
    ~ZimraRun() {
        if (FErr >= 0)
            close(FErr);
        // A child that Finish has not reaped is killed and waited for, so no zombie remains.
        if (FPid > 0 && !FReaped) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    ZimraRun(const ZimraRun&) = delete;
    ZimraRun& operator=(const ZimraRun&) = delete;

    // Reads standard error until it holds `text` (true) or the time is up.
    bool WaitForError(const std::string& text, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (FError.find(text) == std::string::npos) {
            // The remaining time is recomputed each round, so steady output cannot push the
            // deadline back.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return false;
        }
        return true;
    }
    void Interrupt() { kill(FPid, SIGINT); }

    // Reads standard error to its end and gives the exit code (128 + signal
    // for a process ended by one).
    int Finish() {
        // The 30 seconds limit each wait for output, not the whole run.
        while (ReadSome(30000)) {
        }
        int status = 0;
        waitpid(FPid, &status, 0);
        FReaped = true;
        // A process ended by SIGINT (2) gives 130.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Error() const { return FError; }

private:
    // Returns false on timeout as well as at the end, but only the end closes the pipe, so reading
    // can resume after a timeout.
    bool ReadSome(int milliseconds) {
        if (FErr < 0)
            return false;
        pollfd p{FErr, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(FErr, buffer, sizeof buffer);
        if (n <= 0) {
            close(FErr);
            FErr = -1;
            return false;
        }
        FError.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t FPid = -1;
    int FErr = -1;
    bool FReaped = false;
    std::string FError;
};
