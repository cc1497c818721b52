/*
 * Starts the zimra executable as a child process and collects what it writes and how it ends. The
 * Process constructor forks and execs with both output streams on pipes; Finish drains the pipes,
 * reaps the child and returns an Outcome. A test that has to act on the running child keeps the
 * Process, waits for output or signals its pid, and then calls Finish once. Zimra covers the plain
 * case in a single call.
 */
#pragma once

// The zimra executable run as a separate process, with pipes on its standard
// output and error.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

struct Outcome {
    int status = -1; // exit code, or 128 + signal
    std::string out;
    std::string err;
};

// A started `zimra` with pipes on its standard output and error.
class Process {
public:
    explicit Process(const std::vector<std::string>& arguments) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe");
        FPid = fork();
        if (FPid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            // With /dev/null as standard input, a read in the child meets end of file at once and
            // does not wait for a terminal.
            const int devNull = ::open("/dev/null", O_RDONLY);
            dup2(devNull, 0);
            std::vector<char*> argv;
            static std::string program = std::string(ZIMRA_BIN_DIR) + "/zimra";
            argv.push_back(program.data());
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process by fork.
            _exit(127);
        }
        // The parent has to drop its write ends, or reading would never come to an end of file.
        close(out[1]);
        close(err[1]);
        FOut = out[0];
        FErr = err[0];
    }
    ~Process() {
        if (FOut >= 0)
            close(FOut);
        if (FErr >= 0)
            close(FErr);
        if (FPid > 0 && !FReaped) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return FPid; }

    // Waits until standard output has bytes to read.
    bool WaitForOutput(int milliseconds) {
        pollfd p{FOut, POLLIN, 0};
        return poll(&p, 1, milliseconds) == 1;
    }

    // Reads both pipes to their end and reaps the process.
    Outcome Finish() {
        Outcome outcome;
        pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
        int open = 2;
        // Both pipes are served in one loop: a child blocked on a full error pipe would never
        // close its output.
        while (open > 0) {
            if (poll(fds, 2, 20000) <= 0)
                break;
            for (pollfd& p : fds) {
                // poll skips entries whose descriptor is -1, which marks a finished pipe. A bare
                // POLLHUP is read too, because that read returns the 0 that closes the pipe.
                if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[65536];
                const ssize_t n = read(p.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(p.fd);
                    (p.fd == FOut ? FOut : FErr) = -1;
                    p.fd = -1;
                    --open;
                } else {
                    (p.fd == FOut ? outcome.out : outcome.err).append(buffer, n);
                }
            }
        }
        int status = 0;
        waitpid(FPid, &status, 0);
        FReaped = true;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return outcome;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    int FErr = -1;
    bool FReaped = false;
};

inline Outcome Zimra(const std::vector<std::string>& arguments) {
    Process process(arguments);
    return process.Finish();
}
