/*
 * Starts a helper program with its standard output on a pipe and waits for its first line, from
 * which the port is taken. The constructor returns only after that line, so tests can connect at
 * once. The destructor ends the process and reaps it.
 */
#include "TestProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Returns the text before the first newline. The 30 seconds cover the whole wait, not each read;
// on timeout, error or end of file it returns what has arrived, possibly nothing.
std::string ReadFirstLine(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TestProcess::TestProcess(const std::vector<std::string>& args, const std::string& errorLog) {
    // posix_spawnp takes non-const pointers, so argv points into this copy, which must outlive the
    // call.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps the original pipe ends out of the child, which holds only the duplicate
    // on descriptor 1. Once the parent closes its write end, the child's exit shows up as end of
    // file.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    FPid = pid;
    FFirstLine = ReadFirstLine(pipeFds[0]);
    ::close(pipeFds[0]);
    if (FFirstLine.rfind("PORT ", 0) == 0) {
        FPort = std::stoi(FFirstLine.substr(5));
    } else if (FFirstLine.empty()) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        // The destructor does not run when a constructor throws, so the child is killed and reaped
        // here.
        FPid = -1;
        throw std::runtime_error(args[0] + " did not start: " + FileText(errorLog));
    }
}

TestProcess::~TestProcess() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    // Allows about two seconds (100 times 20 ms) for a normal exit before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
}
