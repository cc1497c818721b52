/*
 * Picks what the program does from its first argument. main tries the version and help options,
 * then the sub-command table, and opens the desktop when there is no argument or the first one is
 * not an option. What is left is an unknown option, which prints the usage and returns ExitUsage.
 */
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Desktop.h"
#include "common/Config.h"
#include "platform/StackSize.h"

#include <cstdio>
#include <cstring>

namespace {

struct SubCommand {
    const char* name;
    int (*run)(int argc, char** argv);
};

const SubCommand subCommands[] = {
    {"make", MakeCommand},       {"build", BuildCommand}, {"verify", VerifyCommand},
    {"publish", PublishCommand}, {"run", RunCommand},     {"page", PageCommand},
    {"serve", ServeCommand},     {"help", HelpCommand},   {"__complete", CompleteCommand},
};

int Usage() {
    PrintProgramUsage(stderr);
    std::fprintf(stderr, "Try 'zimra --help' for more information.\n");
    return ExitUsage;
}

} // namespace

int UsageError(const char* message) {
    std::fprintf(stderr, "zimra: %s\n", message);
    return Usage();
}

int main(int argc, char** argv) {
    // The engine runs on this thread and sizes its limits by its stack.
    platform::EnsureStack(argv);
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", ProgramTitle().c_str());
        return 0;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintProgramHelp(stdout);
        return 0;
    }
    // Without a sub-command the window opens, also when nothing is named.
    if (argc < 2)
        return RunDesktop(argc, argv);
    // The name must match exactly and is dropped: for "zimra verify site.zmp" argc is 3, and the
    // command receives 1 argument, with "site.zmp" at argv[0]. A file named like a command is
    // therefore not opened here.
    for (const SubCommand& command : subCommands)
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 2, argv + 2);
    if (argv[1][0] != '-')
        return RunDesktop(argc, argv);
    std::fprintf(stderr, "zimra: unknown option '%s'\n", argv[1]);
    return Usage();
}
