/*
 * Gives a test one blocking call that starts the program, gathers its two output streams
 * separately and returns them with the exit status. The child gets the slave side of the terminal
 * and the write end of the pipe; the parent keeps the master side and the read end. A poll loop
 * drains both, and only then is the process reaped.
 */
#pragma once

// The zimra executable run with its standard error on a pseudo-terminal of
// a given width (standard output on a pipe, standard input from /dev/null),
// read to the end.

#include "tests/support/ZimraProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

inline Outcome ZimraOnTerminal(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment = {},
                               const std::string& folder = {}, int columns = 80) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("pseudo-terminal");
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    // The width is set before the spawn, so the program finds it in place when it first asks.
    ioctl(master, TIOCSWINSZ, &size);
    const std::string slaveName = ptsname(master);
    // The slave's line discipline turns "\n" into "\r\n" unless told not to.
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &mode);
    int out[2];
    if (slave < 0 || pipe(out) != 0)
        throw std::runtime_error("pipe");

    // Argv() and Envp() point into strings this object owns, so it must outlive the posix_spawn
    // call.
    const ZimraCommand command(arguments, environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, master);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, command.Program(), &actions, nullptr, command.Argv(), command.Envp());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the child's ends must go: while one stays open, the pipe never
    // reaches its end and the loop below would wait for its timeout.
    close(out[1]);
    close(slave);
    Outcome outcome;
    if (spawned != 0) {
        close(out[0]);
        close(master);
        throw std::runtime_error("posix_spawn");
    }
    // Both ends are read as they come; the terminal's end reports EIO once
    // the process has closed it.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {master, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // The 30 seconds limit one silence, not the whole run. The kill makes sure that waitpid
        // below returns.
        if (poll(fds, 2, 30000) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(p.fd);
                // poll skips negative descriptors, so the other stream is still read; the loop
                // ends once both are -1.
                p.fd = -1;
            } else {
                (&p == &fds[0] ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed after the timeout gives 128 + 9 = 137.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}
