#pragma once

// Sub-commands of the zimra executable. Each receives the arguments after
// the sub-command's name and returns the process exit code.
constexpr int ExitSuccess = 0;
constexpr int ExitError = 1; // the job reported an error (or findings)
constexpr int ExitUsage = 2;
// After SIGINT, SIGTERM or SIGHUP: 128 + the signal's number (130, 143,
// 129), as a shell reports a process that the signal ended.
int ExitInterrupted();

// Prints the message and the program's usage; returns ExitUsage.
int UsageError(const char* message);

int RunCommand(int argc, char** argv);     // run 'LINE' | run -f FILE.rm [LABEL]
int PageCommand(int argc, char** argv);    // page FILE.zmt
int VerifyCommand(int argc, char** argv);  // verify [--quiet] PROJECT.zmp
int PublishCommand(int argc, char** argv); // publish PROJECT CONNECTION [...]
int MakeCommand(int argc, char** argv);    // make PROJECT.zmp
int BuildCommand(int argc, char** argv);   // build PROJECT.zmp
int ServeCommand(int argc, char** argv);   // serve PROJECT.zmp [--port N]
