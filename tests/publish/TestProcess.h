#pragma once

#include <string>
#include <vector>

// A helper program of the tests (a Python script on /usr/bin/python3 or any
// executable found on PATH) that prints "PORT <n>" once it listens. It is
// stopped by its PID (SIGTERM, then SIGKILL) when the object goes away.
class TestProcess {
public:
    // Raises std::runtime_error when the program does not start or prints no
    // port; its standard error goes to `errorLog`.
    TestProcess(const std::vector<std::string>& argv, const std::string& errorLog);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    int Port() const { return FPort; }
    int Pid() const { return FPid; }
    // The first line the program printed.
    const std::string& FirstLine() const { return FFirstLine; }

private:
    int FPid = -1;
    int FPort = 0;
    std::string FFirstLine;
};
