#pragma once

// Sub-commands of the zimra executable. Each receives the arguments after
// the sub-command's name and returns the process exit code: 0 success, 1 the
// job reported an error, 2 bad usage, 130 after SIGINT.
int UsageError(const char* message);

int RunCommand(int argc, char** argv); // run 'LINE'
int PublishCommand(int argc, char** argv); // publish PROJECT CONNECTION
// verify [--quiet] PROJECT.zmp
int VerifyCommand(int argc, char** argv);
