#include "FtpTestServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

std::string ReadPortLine(int fd) {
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
    return text;
}

} // namespace

FtpTestServer::FtpTestServer(const Options& options) {
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(ZIMRA_PUBLISH_TEST_DIR) + "/ftp_server.py",
                                     "--root",
                                     FRoot.Native(),
                                     "--user",
                                     User,
                                     "--password",
                                     Password,
                                     "--log",
                                     FWork.Native("commands.log")};
    if (options.tls) {
        args.push_back("--tls-cert-out");
        args.push_back(CertificateFile());
    }
    if (options.dropAfterBytes > 0) {
        args.push_back("--drop-after");
        args.push_back(std::to_string(options.dropAfterBytes));
    }
    for (const std::string& command : options.stall) {
        args.push_back("--stall");
        args.push_back(command);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    const std::string errorLog = FWork.Native("server.err");
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start the FTP test server");
    }
    FPid = pid;
    const std::string line = ReadPortLine(pipeFds[0]);
    ::close(pipeFds[0]);
    if (line.rfind("PORT ", 0) != 0) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
        throw std::runtime_error("the FTP test server did not start: " + FWork.Read("server.err"));
    }
    FPort = std::stoi(line.substr(5));
}

FtpTestServer::~FtpTestServer() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
}

std::vector<std::string> FtpTestServer::Commands() const {
    std::vector<std::string> lines;
    std::istringstream in(FWork.Read("commands.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int FtpTestServer::CountOf(const std::string& command) const {
    int n = 0;
    for (const std::string& line : Commands())
        if (line == command || line.rfind(command + " ", 0) == 0)
            ++n;
    return n;
}
