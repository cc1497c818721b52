#include "app/Commands.h"
#include "app/Desktop.h"
#include "platform/StackSize.h"
#include "shell/Config.h"

#include <cstdio>
#include <cstring>

namespace {

struct SubCommand {
    const char* name;
    int (*run)(int argc, char** argv);
};

// Sub-commands in the order the usage text lists them.
const SubCommand subCommands[] = {
    {"make", MakeCommand},       {"build", BuildCommand}, {"verify", VerifyCommand},
    {"publish", PublishCommand}, {"run", RunCommand},     {"page", PageCommand},
    {nullptr, nullptr},
};

void PrintUsage(std::FILE* stream) {
    std::fprintf(stream, "usage: zimra make    PROJECT.zmp\n"
                         "       zimra build   PROJECT.zmp\n"
                         "       zimra verify  [--quiet] PROJECT.zmp\n"
                         "       zimra publish PROJECT.zmp CONNECTION [--all|--changed] [--build]\n"
                         "       zimra run     'LINE'\n"
                         "       zimra run -f  MODULE.rm [LABEL]\n"
                         "       zimra page    PAGE.zmt\n"
                         "       zimra --version | --help\n"
                         "       zimra FILE...                  (edit files in a window)\n");
}

int Usage() {
    PrintUsage(stderr);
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
        PrintUsage(stdout);
        return 0;
    }
    if (argc >= 2) {
        for (const SubCommand& command : subCommands)
            if (command.name && std::strcmp(argv[1], command.name) == 0)
                return command.run(argc - 2, argv + 2);
        if (argv[1][0] != '-')
            return RunDesktop(argc, argv);
    }
    return Usage();
}
