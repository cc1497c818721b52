#pragma once

#include "app/Console.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sub-commands of the zimra executable and their options: one table
// from which the arguments are read, the help is printed and the shell
// completion is answered.

// What the shell completes for an operand or an option's value.
struct CompletionKind {
    const char* Files = nullptr; // file extension ("zmp"), "" any file
    const char* Words = nullptr; // words separated by spaces
    bool Connections = false;    // the connections of the project operand
    bool SubCommands = false;
};

struct OptionInfo {
    const char* Name;      // "--all", or a short-only option such as "-f"
    const char* ShortName; // "-q", or nullptr
    const char* Value;     // the value's name ("WHEN"), nullptr for a flag
    const char* Help;
    CompletionKind ValueKind;
};

struct SubCommandInfo {
    const char* Name;
    std::vector<const char*> Synopses; // after "zimra NAME "
    const char* Summary;               // for the program's help
    const char* Description;           // for the sub-command's help
    std::vector<OptionInfo> Options;   // its own options
    bool JobOptions;                   // takes --verbose and --quiet
    std::vector<CompletionKind> Operands;
    const char* ExitStatus;
};

const std::vector<SubCommandInfo>& SubCommands();
const SubCommandInfo* FindSubCommand(std::string_view name);
// Every option the sub-command takes: its own, the job options, and the
// options of every sub-command (--color, --help).
std::vector<const OptionInfo*> OptionsOf(const SubCommandInfo& command);

class CommandArguments {
public:
    std::vector<std::string> Operands;

    bool Has(std::string_view option) const { return Value(option) != nullptr; }
    // The value given to an option ("" for a flag); null when not given.
    const std::string* Value(std::string_view option) const;
    void Add(const OptionInfo& option, std::string value);

private:
    std::vector<std::pair<const OptionInfo*, std::string>> FGiven;
};

// Reads the arguments after the sub-command's name: options (anywhere; "--"
// ends them) and operands. Prints the help and returns 0 for --help; prints
// the error and returns 2 for an unknown option or a missing value. Otherwise
// sets up the console from --color, --verbose and --quiet and returns no
// value: the sub-command goes on.
std::optional<int> ReadArguments(std::string_view name, int argc, char** argv,
                                 CommandArguments& arguments);

// "zimra: NAME: message", the sub-command's usage and where its help is, on
// standard error; returns 2.
int SubCommandUsageError(std::string_view name, std::string_view message);

void PrintProgramHelp(std::FILE* stream);
void PrintProgramUsage(std::FILE* stream);
void PrintSubCommandHelp(const SubCommandInfo& command, std::FILE* stream);

// zimra help [SUBCOMMAND]
int HelpCommand(int argc, char** argv);
// The hidden sub-command the bash completion asks:
//   __complete commands
//   __complete options SUBCOMMAND
//   __complete value SUBCOMMAND OPTION
//   __complete operand SUBCOMMAND INDEX [OPERAND...]
// prints one word a line; a line ":files:EXT" asks for the names of files
// ending with ".EXT" (":files:" any file), and `value` begins with a line
// ":value" when the option takes a value.
int CompleteCommand(int argc, char** argv);
