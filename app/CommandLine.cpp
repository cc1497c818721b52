/*
 * Turns one static table of sub-commands into argument parsing, usage lines and help.
 * FindSubCommand finds an entry of the table and OptionsOf gathers pointers to the options it
 * takes; ReadArguments matches the arguments against these, records what was given in a
 * CommandArguments and, when nothing is wrong, configures the console. The printing functions walk
 * the same entries, so an option added to the table is parsed and documented at once. Options are
 * identified by the address of their entry, which works because the table and the shared option
 * lists are constant and live until the program ends.
 */
#include "app/CommandLine.h"

#include "app/Commands.h"

#include <utility>

namespace {

// Copied into the operand lists that begin with a project file and used as the value kind of
// --project. The members not given here keep their null and false defaults.
const CompletionKind ProjectFile{"zmp"};

// Built on the first call and never changed afterwards, so the pointers to its elements that
// OptionsOf hands out stay valid.
const std::vector<OptionInfo>& CommonOptions() {
    static const std::vector<OptionInfo> options = {
        {"--color",
         nullptr,
         "WHEN",
         "colour the diagnostics: auto (on a terminal, the default), always or never",
         {nullptr, "auto always never"}},
        {"--help", "-h", nullptr, "print this help and exit", {}},
    };
    return options;
}

// OptionsOf adds these to a sub-command whose JobOptions is true. For the others, such as help, -q
// is an unknown option.
const std::vector<OptionInfo>& JobOptions() {
    static const std::vector<OptionInfo> options = {
        {"--verbose", "-v", nullptr, "print a line for every file, also on a terminal", {}},
        {"--quiet", "-q", nullptr, "print errors only", {}},
    };
    return options;
}

// The exit texts have no full stop at the end because PrintSubCommandHelp appends one.
const char* const CompileExit = "0 every file was treated; 1 an error stopped the run; 2 wrong "
                                "usage; 130, 143, 129 interrupted by Ctrl+C, SIGTERM, SIGHUP";
const char* const RunExit = "0 the code ran; 1 an error stopped it; 2 wrong usage; 130, 143, 129 "
                            "interrupted by Ctrl+C, SIGTERM, SIGHUP";

// The order of the entries is the order of the usage, the help and the completed names. Each entry
// gives the name, the synopses, the summary, the description, its own options, the job flag, the
// operand kinds and the exit text. The operand kinds serve the completion: ReadArguments does not
// count or check operands against them, so that is left to each command.
const std::vector<SubCommandInfo> Table = {
    {"make",
     {"[OPTION...] PROJECT.zmp"},
     "compile the files of a project whose output is out of date",
     "Compiles the files of the project whose output is older than their source, and "
     "copies the others, into the project's destination folder.",
     {},
     true,
     {ProjectFile},
     CompileExit},
    {"build",
     {"[OPTION...] PROJECT.zmp"},
     "compile every file of a project",
     "Empties the project's destination folder and compiles or copies every file of the "
     "project into it.",
     {},
     true,
     {ProjectFile},
     CompileExit},
    {"verify",
     {"[OPTION...] PROJECT.zmp"},
     "check the links of a project's pages",
     "Checks the links of the project's HTML pages and prints every finding on standard "
     "output as file:line:column: text.",
     {},
     true,
     {ProjectFile},
     "0 no findings; 1 findings, or an error; 2 wrong usage; 130, 143, 129 interrupted by Ctrl+C, "
     "SIGTERM, SIGHUP"},
    {"publish",
     {"[OPTION...] PROJECT.zmp CONNECTION"},
     "make a project and upload its site over FTP",
     "Makes the project (or builds it with --build), then uploads its site over the "
     "project's FTP connection of that description. The password comes from the "
     "connection, ZIMRA_FTP_PASSWORD or ~/.netrc.",
     {
         {"--all", nullptr, nullptr, "upload every file", {}},
         {"--changed",
          nullptr,
          nullptr,
          "upload only the files the server does not hold as they are (the default)",
          {}},
         {"--build", nullptr, nullptr, "build the whole site instead of making it", {}},
         {"--require-tls",
          nullptr,
          nullptr,
          "upload only over a connection protected by TLS; fail otherwise",
          {}},
         {"--dry-run",
          nullptr,
          nullptr,
          "connect and list, but only print what would be sent, created and deleted",
          {}},
         {"--trust-fingerprint",
          nullptr,
          "SHA256",
          "accept the server certificate with this SHA-256 fingerprint for this run",
          {}},
     },
     true,
     {ProjectFile, {nullptr, nullptr, true}},
     "0 the site was uploaded; 1 a failure (the make, the connection, the server); 2 wrong "
     "usage; 130, 143, 129 interrupted by Ctrl+C, SIGTERM, SIGHUP"},
    {"run",
     {"[OPTION...] 'LINE'", "[OPTION...] -f MODULE.rm [LABEL]"},
     "run a line of macro code, or a module file",
     "Runs one line of macro code as the console would, or with -f a module file from a "
     "label or from its start; the module file's folder is the project folder.",
     {
         {"-f", nullptr, "MODULE.rm", "run the module file MODULE.rm (from LABEL)", {"rm"}},
     },
     false,
     {},
     RunExit},
    {"page",
     {"[OPTION...] PAGE.zmt"},
     "compile one page to standard output",
     "Compiles one page as a make would and writes its output to standard output; the "
     "page's folder is the project folder.",
     {
         {"--project", nullptr, "FILE.zmp",
          "compile the page as a page of this project (its folders and library module)",
          ProjectFile},
     },
     false,
     {{"zmt"}},
     RunExit},
    {"serve",
     {"[OPTION...] PROJECT.zmp"},
     "serve a project's site on this computer and make it again on every change",
     "Makes the project and serves its destination folder over HTTP on 127.0.0.1. Whenever "
     "a file of the project or of the library folder changes, the project is made again "
     "(built again for a module, a table or the project file) and the open pages reload; "
     "while the make fails, the pages show its error. Ctrl+C stops.",
     {
         {"--port", nullptr, "N", "listen on port N (default 8000; 0 a free port)", {}},
     },
     true,
     {ProjectFile},
     "0 never: the server runs until a signal stops it; 1 the project could not be opened "
     "or the port not taken; 2 wrong usage; 130, 143, 129 stopped by Ctrl+C, SIGTERM, SIGHUP"},
    {"help",
     {"[SUBCOMMAND]"},
     "print the help of the program or of a sub-command",
     "Prints the help of the program, or of the sub-command named, on standard output.",
     {},
     false,
     {{nullptr, nullptr, false, true}},
     "0; 2 an unknown sub-command"},
};

// ShortName is tested first because comparing a string_view with a null pointer is undefined.
bool Matches(const OptionInfo& option, std::string_view name) {
    return name == option.Name || (option.ShortName && name == option.ShortName);
}

// The whole name must match, so an abbreviation such as "--verb" is not found. The first match
// wins, and in the order of OptionsOf that is the sub-command's own option.
const OptionInfo* FindOption(const std::vector<const OptionInfo*>& options, std::string_view name) {
    for (const OptionInfo* option : options)
        if (Matches(*option, name))
            return option;
    return nullptr;
}

// Without a short name, four spaces stand in for "-q, " so that the long names line up: "-q,
// --quiet" and "    --all". A value follows a long name after "=" and a short one after a space: "
// --color=WHEN" but "-f MODULE.rm".
std::string OptionLabel(const OptionInfo& option) {
    std::string label = option.ShortName ? std::string(option.ShortName) + ", " : "    ";
    // An option whose main name is itself short, such as "-f", belongs in the column of the short
    // names and loses the padding.
    if (!option.ShortName && option.Name[1] != '-')
        label.clear();
    label += option.Name;
    if (option.Value)
        label += std::string(option.Name[1] == '-' ? "=" : " ") + option.Value;
    return label;
}

// The text in lines of at most 79 columns after `first`; the lines after
// the first are indented by `indent` spaces.
void PrintWrapped(std::FILE* stream, std::string first, std::string_view text, size_t indent) {
    std::string line = std::move(first);
    // Means that no word has been put on this line yet, not that the string is empty: it may hold
    // `first` or the indent. The first word then follows without an extra space, so `first` has to
    // bring its own, as "Exit status: " does.
    bool empty = true;
    while (!text.empty()) {
        const size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The 1 is the space before the word. A line of 70 takes a word of 8 (79 in all) but not
        // one of 9. A word too long for any line is not split; it gets a line of its own. Lengths
        // are counted in bytes.
        if (!empty && line.size() + 1 + word.size() > 79) {
            std::fprintf(stream, "%s\n", line.c_str());
            line.assign(indent, ' ');
            empty = true;
        }
        if (!empty)
            line += ' ';
        line += word;
        empty = false;
    }
    std::fprintf(stream, "%s\n", line.c_str());
}

void PrintOptions(const std::vector<const OptionInfo*>& options, std::FILE* stream) {
    for (const OptionInfo* option : options) {
        std::string label = "  " + OptionLabel(*option);
        // The help text starts after 23 columns, so a label of up to 22 leaves at least one space.
        // "  -v, --verbose" has 15 and is padded; "      --trust-fingerprint=SHA256" has 32, so it
        // is printed alone and the text starts on the next line behind 23 spaces.
        if (label.size() > 22) {
            std::fprintf(stream, "%s\n", label.c_str());
            label.clear();
        }
        label.resize(23, ' ');
        PrintWrapped(stream, label, option->Help, 23);
    }
}

// `first` leads the first synopsis and seven spaces, the width of "usage: ", lead the rest. The
// name is padded to 7, the length of "publish", so a longer name in the table would push its
// synopsis out of line.
void PrintSynopses(const SubCommandInfo& command, const char* first, std::FILE* stream) {
    const char* lead = first;
    for (const char* synopsis : command.Synopses) {
        std::fprintf(stream, "%szimra %-7s %s\n", lead, command.Name, synopsis);
        lead = "       ";
    }
}

// The result of the parse can be ignored because ReadArguments has already refused a value that
// does not parse. Without --color the choice stays Auto.
ColourChoice ColourOf(const CommandArguments& arguments) {
    ColourChoice choice = ColourChoice::Auto;
    if (const std::string* value = arguments.Value("--color"))
        ParseColourChoice(*value, choice);
    return choice;
}

} // namespace

const std::vector<SubCommandInfo>& SubCommands() {
    return Table;
}

// The name must match exactly. Null means unknown; otherwise the pointer leads into Table and
// stays valid.
const SubCommandInfo* FindSubCommand(std::string_view name) {
    for (const SubCommandInfo& command : Table)
        if (name == command.Name)
            return &command;
    return nullptr;
}

// The order, own options, job options, common options, is that of the help and of the search in
// FindOption. The pointers lead into `command` itself, so it must outlive the result, as the
// entries of Table do.
std::vector<const OptionInfo*> OptionsOf(const SubCommandInfo& command) {
    std::vector<const OptionInfo*> options;
    for (const OptionInfo& option : command.Options)
        options.push_back(&option);
    if (command.JobOptions)
        for (const OptionInfo& option : JobOptions())
            options.push_back(&option);
    for (const OptionInfo& option : CommonOptions())
        options.push_back(&option);
    return options;
}

// Either name of an option finds it: Value("-q") and Value("--quiet") give the same entry. A flag
// yields a pointer to an empty string, so callers must test the pointer and not the text. A later
// Add may move the strings and make the pointer invalid.
const std::string* CommandArguments::Value(std::string_view option) const {
    for (const auto& [info, value] : FGiven)
        if (Matches(*info, option))
            return &value;
    return nullptr;
}

// A repeated option replaces its earlier value: "--color=never --color=always" leaves "always",
// and "-v --verbose" makes one entry. The address of `option` is kept, so it must be an entry that
// outlives this object.
void CommandArguments::Add(const OptionInfo& option, std::string value) {
    for (auto& [info, given] : FGiven)
        if (info == &option) {
            given = std::move(value);
            return;
        }
    FGiven.emplace_back(&option, std::move(value));
}

int SubCommandUsageError(std::string_view name, std::string_view message) {
    // A string_view need not end with a zero byte, hence the explicit lengths, which printf
    // expects as int.
    std::fprintf(stderr, "zimra: %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
    // For a name that is not in the table the usage lines are left out and the other two messages
    // still appear.
    if (const SubCommandInfo* command = FindSubCommand(name))
        PrintSynopses(*command, "usage: ", stderr);
    std::fprintf(stderr, "Try 'zimra %.*s --help' for more information.\n",
                 static_cast<int>(name.size()), name.data());
    return ExitUsage;
}

// Works in stages: the loop sorts the arguments into options and operands, then --help is
// answered, then values and combinations are checked, and last the console is set up. `name` must
// be the name of an entry in Table, and argv[0] is already the first argument after it.
std::optional<int> ReadArguments(std::string_view name, int argc, char** argv,
                                 CommandArguments& arguments) {
    const SubCommandInfo* command = FindSubCommand(name);
    const std::vector<const OptionInfo*> options = OptionsOf(*command);
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An empty argument and a lone "-" are operands too, being shorter than two characters.
        // Since `optionsEnded` is tested first, a second "--" is also an operand.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments.Operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The "=" form is for long options: "--port=80" is cut at position 6 into "--port" and
        // "80". "-f=x" is looked up whole and ends as an unknown option. Without "=" the position
        // is npos, and substr then yields the whole argument.
        const size_t equals = argument[1] == '-' ? argument.find('=') : std::string_view::npos;
        const std::string_view given = argument.substr(0, equals);
        const OptionInfo* option = FindOption(options, given);
        if (!option)
            return SubCommandUsageError(name, "unknown option '" + std::string(given) + "'");
        if (!option->Value) {
            // Refuses for example "--quiet=1", whose value would otherwise be dropped silently.
            if (equals != std::string_view::npos)
                return SubCommandUsageError(name, "the option '" + std::string(given) +
                                                      "' takes no value");
            arguments.Add(*option, std::string());
            continue;
        }
        // Text after "=" comes first and may be empty, as in "--port=". Otherwise the next
        // argument is taken whatever it looks like, even if it begins with "-", and ++i keeps the
        // loop from reading it again.
        std::string value;
        if (equals != std::string_view::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return SubCommandUsageError(name, "the option '" + std::string(given) +
                                                  "' needs a value (" + option->Value + ")");
        arguments.Add(*option, std::move(value));
    }
    // Asked after the loop, so an unknown option anywhere on the line still gives a usage error,
    // but before the checks below, so "--help -q -v" prints the help.
    if (arguments.Has("--help")) {
        PrintSubCommandHelp(*command, stdout);
        std::fflush(stdout);
        return ExitSuccess;
    }
    // Here it matters only whether the value parses; ColourOf reads it again for the settings.
    ColourChoice colour;
    if (const std::string* value = arguments.Value("--color");
        value && !ParseColourChoice(*value, colour))
        return SubCommandUsageError(name,
                                    "--color takes auto, always or never, not '" + *value + "'");
    if (arguments.Has("--verbose") && arguments.Has("--quiet"))
        return SubCommandUsageError(name, "--verbose and --quiet exclude each other");
    // Set up last, so that a usage error leaves the console state untouched.
    ConsoleSettings settings;
    settings.Colour = ColourOf(arguments);
    // This is a permission: ConfigureConsole still decides from the terminal and the verbosity
    // whether a status line is used.
    settings.StatusLine = command->JobOptions;
    if (arguments.Has("--verbose"))
        settings.Level = Verbosity::Verbose;
    else if (arguments.Has("--quiet"))
        settings.Level = Verbosity::Quiet;
    ConfigureConsole(settings);
    return std::nullopt;
}

void PrintProgramUsage(std::FILE* stream) {
    const char* lead = "usage: ";
    for (const SubCommandInfo& command : Table) {
        PrintSynopses(command, lead, stream);
        lead = "       ";
    }
    std::fprintf(stream, "       zimra --version | --help\n"
                         "       zimra FILE...                  (edit files in a window)\n");
}

void PrintProgramHelp(std::FILE* stream) {
    PrintProgramUsage(stream);
    std::fprintf(stream, "\nSub-commands:\n");
    for (const SubCommandInfo& command : Table)
        std::fprintf(stream, "  %-8s %s\n", command.Name, command.Summary);
    std::fprintf(stream, "\nOptions of every sub-command:\n");
    std::vector<const OptionInfo*> options;
    for (const OptionInfo& option : CommonOptions())
        options.push_back(&option);
    PrintOptions(options, stream);
    std::fprintf(stream, "\nOptions of make, build, verify and publish:\n");
    options.clear();
    for (const OptionInfo& option : JobOptions())
        options.push_back(&option);
    PrintOptions(options, stream);
    std::fprintf(stream, "\nOptions of the program:\n");
    // The program's own options are in no table and are written out here. Two spaces, a field of
    // 20 and one space make 23 columns, where PrintOptions starts its texts too.
    std::fprintf(stream, "  %-20s %s\n", "    --version", "print the program's name and version");
    std::fprintf(stream, "  %-20s %s\n", "-h, --help", "print this help and exit");
    std::fprintf(stream, "\n");
    PrintWrapped(stream, "",
                 "On a terminal, make, build, verify and publish show their progress on one "
                 "status line. Run 'zimra SUBCOMMAND --help' for the options of a sub-command.",
                 0);
    std::fprintf(stream, "\n");
    PrintWrapped(stream, "Exit status: ",
                 "0 success; 1 the job failed or found problems; 2 wrong usage; 130, 143, "
                 "129 interrupted by Ctrl+C, SIGTERM, SIGHUP.",
                 2);
}

void PrintSubCommandHelp(const SubCommandInfo& command, std::FILE* stream) {
    PrintSynopses(command, "usage: ", stream);
    std::fprintf(stream, "\n");
    PrintWrapped(stream, "", command.Description, 0);
    std::fprintf(stream, "\nOptions:\n");
    PrintOptions(OptionsOf(command), stream);
    std::fprintf(stream, "\n");
    PrintWrapped(stream, "Exit status: ", std::string(command.ExitStatus) + ".", 2);
}

// Reads its arguments like the other sub-commands, so "help --help" and "help --color=never" work
// as well.
int HelpCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("help", argc, argv, arguments))
        return *exit;
    if (arguments.Operands.empty()) {
        PrintProgramHelp(stdout);
        return ExitSuccess;
    }
    // With several operands `command` stays null too, so both mistakes take the same error path
    // and the count picks the message.
    const SubCommandInfo* command =
        arguments.Operands.size() == 1 ? FindSubCommand(arguments.Operands[0]) : nullptr;
    if (!command)
        return SubCommandUsageError("help",
                                    arguments.Operands.size() == 1
                                        ? "unknown sub-command '" + arguments.Operands[0] + "'"
                                        : "takes one sub-command");
    PrintSubCommandHelp(*command, stdout);
    return ExitSuccess;
}
