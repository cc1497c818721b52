#pragma once

#include "base/LString.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// Splits a native command line into arguments without a shell, with the
// rules of QProcess::splitCommand: blanks separate arguments, double quotes
// group text with blanks into one argument (and are removed), and three
// double quotes in a row stand for one literal quote.
std::vector<std::string> SplitCommandLine(std::string_view line);

struct ProcessOptions {
    // The working folder (program path); empty: the program's current folder.
    LString folder;
    // When set, standard output goes to this file (created or emptied) and
    // standard error is discarded.
    LString outputFile;
};

// A child process started with posix_spawn. Destroying or detaching one that
// still runs leaves it running; it is reaped in the background.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    // Starts argv[0] with the native (UTF-8) arguments: a name without "/"
    // is looked up on PATH, a relative path is taken from the working
    // folder. False with the last error set when it cannot start: 2 or 3 when
    // the program does not exist, 5 when it may not be executed.
    bool Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    bool IsStarted() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }

    // Waits until the process ends and gives its exit code (128 + the signal
    // number when a signal ended it). `poll`, when given, is called about
    // every 20 ms meanwhile, so a window can stay alive.
    bool Wait(int& exitCode, const std::function<void()>& poll = {});
    // The exit code when the process has ended; false while it runs.
    bool TryWait(int& exitCode);
    // Gives up the process: it runs on and is reaped in the background.
    void Detach();

private:
    enum class WaitResult { Running, Ended, Failed };
    WaitResult Reap(bool block, int& exitCode);

    pid_t FPid = -1;
};

} // namespace platform
