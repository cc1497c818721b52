// zimra __complete ...: the answers the bash completion asks for, one word a
// line; the connection names are read from the project file here, not by the
// shell.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "publish/PublishConnections.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Any failure just ends the list: nothing is written about it, and the shell gets the names
// printed so far or none.
void PrintConnections(std::string projectArgument) {
    const char* home = std::getenv("HOME");
    // Expands a leading "~/" itself: with HOME=/home/me, "~/a.zmp" becomes "/home/me/a.zmp". Other
    // forms such as "~name/" are left as they are.
    if (projectArgument.rfind("~/", 0) == 0 && home)
        projectArgument = home + projectArgument.substr(1);
    if (projectArgument.empty() || !LoadProgramFiles())
        return;
    try {
        SetCurrentProject(std::make_unique<TProject>(
            platform::AbsoluteProgramPath(platform::FromNativePath(projectArgument))));
        const PublishConnections connections(CurrentProject()->FtpConnections());
        for (int i = 0; i < connections.Count(); ++i)
            std::printf("%s\n", TerminalText(connections.Description(i)).c_str());
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
    // Reached after success and after a caught exception alike, so the project does not stay open.
    // The return above comes before any project is set.
    CloseCurrentProject();
}

// An empty kind prints nothing, and "auto always never" gives three lines. Connections is not
// handled here because it needs the project operand, which CompleteCommand passes to
// PrintConnections.
void PrintWords(const CompletionKind& kind) {
    if (kind.Files)
        std::printf(":files:%s\n", kind.Files);
    if (kind.Words) {
        std::string_view words = kind.Words;
        while (!words.empty()) {
            const size_t end = words.find(' ');
            const std::string_view word = words.substr(0, end);
            std::printf("%.*s\n", static_cast<int>(word.size()), word.data());
            words.remove_prefix(end == std::string_view::npos ? words.size() : end + 1);
        }
    }
    if (kind.SubCommands)
        for (const SubCommandInfo& command : SubCommands())
            std::printf("%s\n", command.Name);
}

} // namespace

// `command` is null for a missing or unknown name, which makes the branches that need one fail and
// end in ExitUsage. The argument counts are part of the conditions for the same reason.
int CompleteCommand(int argc, char** argv) {
    const std::string_view what = argc >= 1 ? argv[0] : "";
    const SubCommandInfo* command = argc >= 2 ? FindSubCommand(argv[1]) : nullptr;
    if (what == "commands" && argc == 1) {
        PrintWords({nullptr, nullptr, false, true});
    } else if (what == "options" && command && argc == 2) {
        for (const OptionInfo* option : OptionsOf(*command))
            std::printf("%s\n", option->Name);
    } else if (what == "value" && command && argc == 3) {
        for (const OptionInfo* option : OptionsOf(*command))
            if (option->Value &&
                (argv[2] == std::string_view(option->Name) ||
                 (option->ShortName && argv[2] == std::string_view(option->ShortName)))) {
                // Printed before the words even when the kind is empty, as for --port, so that the
                // caller learns that a value is expected. A flag matches nothing here and prints
                // nothing.
                std::printf(":value\n");
                PrintWords(option->ValueKind);
            }
    } else if (what == "operand" && command && argc >= 3) {
        char* end = nullptr;
        const long index = std::strtol(argv[2], &end, 10);
        // An index past the last operand is no error: there is simply nothing to offer.
        if (*end != 0 || index < 0 || index >= static_cast<long>(command->Operands.size()))
            return ExitSuccess;
        const CompletionKind& kind = command->Operands[static_cast<size_t>(index)];
        if (kind.Connections) {
            // argv[3] is the first operand typed so far, the project whose connections are listed.
            // Without it there is no file to read.
            if (argc >= 4)
                PrintConnections(argv[3]);
        } else {
            PrintWords(kind);
        }
    } else {
        return ExitUsage;
    }
    std::fflush(stdout);
    return ExitSuccess;
}
