// The command line as a user meets it: the help of the program and of each
// sub-command, unknown options, the manual page beside the help, the bash
// completion, and colour in the diagnostics.

#include "publish/FtpConnection.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TerminalProcess.h"
#include "tests/support/ZimraProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string ManualPage = ZIMRA_APP_DIR "/zimra.1";
const std::string Completion = ZIMRA_APP_DIR "/zimra.bash-completion";

// The help and manual page tests loop over this list, so a new sub-command is checked there only
// once it is added here. The completion test has its own list in its first case.
const std::vector<std::string> SubCommands = {"make",  "build", "verify", "publish",
                                              "serve", "run",   "page",   "help"};

// A shell command's standard output and error, and its exit status.
struct ShellResult {
    // Stays -1 when the command could not be started, and is also -1 when it was ended by a
    // signal.
    int status = -1;
    std::string output;
};

// Runs the command through the system shell and reads until the pipe closes. The appended
// redirection belongs to the last command of the line: in "cd X && bash Y" it covers bash's
// errors, not those of cd.
ShellResult Shell(const std::string& command) {
    ShellResult result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Appending by length keeps zero bytes, which a C string would end at.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The options a text names: "--long" and "-x" words.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    // The first group demands a character before the dash that cannot be part of a word, so the
    // hyphen in "sub-command" starts no option. The second group is the option itself and stops
    // before "=", so "--color=WHEN" yields "--color". The lookahead consumes nothing, which leaves
    // the separator for the next match in "-q, --quiet".
    static const std::regex option("(^|[^A-Za-z0-9_-])(--?[a-z][a-z-]*)(?![A-Za-z0-9_])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2];
        // Accepts "-q" by its length and "--quiet" by its second dash; a word such as "-man" is
        // neither and is dropped.
        if (name.size() == 2 || name[1] == '-')
            options.insert(name);
    }
    return options;
}

TEST(HelpTest, EveryFormOfTheProgramsHelpPrintsItOnStandardOutput) {
    // The long form is the reference: the other forms are compared with its whole text, so the
    // content checks are needed only once.
    const Outcome help = Zimra({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, StartsWith("usage: zimra make"));
    EXPECT_THAT(help.out, HasSubstr("Exit status: "));
    for (const std::vector<std::string>& form :
         std::vector<std::vector<std::string>>{{"-h"}, {"help"}}) {
        const Outcome other = Zimra(form);
        EXPECT_EQ(other.status, 0) << form[0];
        EXPECT_EQ(other.out, help.out) << form[0];
    }
    // The line break, the indent and the blank after the name tie the match to an entry in the
    // list of sub-commands; a mention in running text does not count.
    for (const std::string& name : SubCommands)
        EXPECT_THAT(help.out, HasSubstr("\n  " + name + " ")) << name;
}

TEST(HelpTest, EachSubCommandsHelpNamesItsUsageOptionsAndExitStatus) {
    for (const std::string& name : SubCommands) {
        const Outcome help = Zimra({name, "--help"});
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_EQ(help.err, "") << name;
        EXPECT_THAT(help.out, StartsWith("usage: zimra " + name)) << name;
        EXPECT_THAT(help.out, HasSubstr("\nOptions:\n")) << name;
        EXPECT_THAT(help.out, HasSubstr("\nExit status: 0")) << name;
        EXPECT_THAT(help.out, HasSubstr("--color=WHEN")) << name;
        // The same from help and with the short option, also among operands.
        EXPECT_EQ(Zimra({"help", name}).out, help.out) << name;
        EXPECT_EQ(Zimra({name, "x.zmp", "-h"}).out, help.out) << name;
    }
    // One option particular to each of these sub-commands shows that the text is its own and not a
    // shared one.
    EXPECT_THAT(Zimra({"publish", "--help"}).out, HasSubstr("--require-tls"));
    EXPECT_THAT(Zimra({"page", "--help"}).out, HasSubstr("--project=FILE.zmp"));
    EXPECT_THAT(Zimra({"verify", "--help"}).out, HasSubstr("-q, --quiet"));
    EXPECT_THAT(Zimra({"run", "--help"}).out, HasSubstr("-f MODULE.rm"));
    const Outcome unknown = Zimra({"help", "nosuch"});
    // Status 2 stands for wrong usage throughout these tests, while 1 is a failure of the work
    // itself.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.err, HasSubstr("unknown sub-command 'nosuch'"));
}

TEST(HelpTest, AWrongOptionNamesItselfAndPointsToTheHelp) {
    // The arguments to pass, a part of the expected message, and the help command the message
    // should point to.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        std::string help;
    };
    const Case cases[] = {
        {{"make", "--fast", "site.zmp"},
         "zimra: make: unknown option '--fast'",
         "zimra make --help"},
        {{"build", "site.zmp", "-x"}, "unknown option '-x'", "zimra build --help"},
        {{"verify", "--strict=1", "a.zmp"}, "unknown option '--strict'", "zimra verify --help"},
        {{"publish", "a.zmp", "c", "--everything"},
         "unknown option '--everything'",
         "zimra publish --help"},
        {{"run", "--line", "W 1"}, "unknown option '--line'", "zimra run --help"},
        {{"page", "--nope", "a.zmt"}, "unknown option '--nope'", "zimra page --help"},
        {{"--nope"}, "zimra: unknown option '--nope'", "zimra --help"},
        {{"make", "--quiet=yes", "a.zmp"},
         "the option '--quiet' takes no value",
         "zimra make --help"},
        {{"make", "--color=sometimes", "a.zmp"},
         "--color takes auto, always or never",
         "zimra make --help"},
        {{"make", "--color"}, "the option '--color' needs a value", "zimra make --help"},
        {{"build", "--quiet", "--verbose", "a.zmp"}, "exclude each other", "zimra build --help"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Zimra(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        // The opening quote is part of the match, so the suggested command must start exactly
        // here: a hint for "zimra make --help" does not satisfy the case that expects "zimra
        // --help".
        EXPECT_THAT(outcome.err, HasSubstr("Try '" + c.help));
        // Nothing on standard output shows that the command stopped at the option and did not go
        // on to its work.
        EXPECT_EQ(outcome.out, "") << c.message;
    }
    // "--" ends the options: what follows is an operand.
    const Outcome line = Zimra({"run", "--", "W 6*7"});
    // The typed line writes the product without a line feed, hence the bare "42".
    EXPECT_EQ(line.status, 0) << line.err;
    EXPECT_EQ(line.out, "42");
}

TEST(ManualPageTest, GroffFindsNothingToWarnAbout) {
    // -ww turns on all warnings and -z suppresses the formatted page, so whatever is captured is a
    // complaint.
    const ShellResult check = Shell("groff -man -ww -z '" + ManualPage + "'");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "");
}

// The page as man shows it, in long lines without hyphenation.
std::string RenderedManualPage() {
    // The -P argument hands -cbou to the terminal driver, which then emits neither escape
    // sequences nor overstrikes; either would split the words that OptionsIn looks for. The line
    // length of 250 keeps entries from being broken.
    return Shell("groff -man -Tascii -P-cbou -rLL=250n '" + ManualPage + "'").output;
}

TEST(ManualPageTest, NamesEveryOptionOfTheHelpAndNoOther) {
    // Collects the options of the general help and of each sub-command into one set, as the page
    // documents them together.
    std::set<std::string> inHelp = OptionsIn(Zimra({"--help"}).out);
    for (const std::string& name : SubCommands) {
        const std::set<std::string> options = OptionsIn(Zimra({name, "--help"}).out);
        inHelp.insert(options.begin(), options.end());
    }
    const std::string page = RenderedManualPage();
    // Stops here if the page was not rendered; otherwise every option would be reported as absent.
    ASSERT_THAT(page, HasSubstr("SYNOPSIS"));
    const std::set<std::string> inPage = OptionsIn(page);
    // The two loops compare the sets in both directions and name each option that differs, which a
    // plain comparison would not explain.
    for (const std::string& option : inHelp)
        EXPECT_TRUE(inPage.count(option)) << option << " is in the help, not in the manual page";
    for (const std::string& option : inPage)
        EXPECT_TRUE(inHelp.count(option)) << option << " is in the manual page, not in the help";
    for (const std::string& name : SubCommands)
        EXPECT_THAT(page, HasSubstr("zimra " + name)) << name;
    for (const char* section :
         {"DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES",
          "ZIMRA_FTP_PASSWORD", "NO_COLOR", "ZIMRA.cfg", "~/.netrc"})
        EXPECT_THAT(page, HasSubstr(section));
}

// The bash completion, loaded as bash-completion loads it, asked for the
// words of a command line that ends where the cursor is.
class CompletionTest : public ::testing::Test {
protected:
    // Each file type has a place where it must be offered, and the text file must never appear.
    // The second project is empty, so it has no connections to offer.
    CompletionTest() {
        folder.Write("site.zmp", ConnectionLines());
        folder.Write("other.zmp", "");
        folder.Write("page.zmt", "");
        folder.Write("lib.rm", "");
        folder.Write("notes.txt", "");
    }

    // Builds the records with the program's own formatter, as lines *FTP0= and *FTP1=. The blank
    // in "main server" is deliberate: the completion has to return it escaped.
    static std::string ConnectionLines() {
        std::string lines;
        int n = 0;
        for (const char* description : {"test", "main server"}) {
            FTP_Params params;
            params.Description = description;
            params.Server = "127.0.0.1";
            lines +=
                "*FTP" + std::to_string(n++) + "=" + FormatFtpRecord(params).ToStdString() + "\r\n";
        }
        return lines;
    }

    // The completions of `line`, one a line, sorted.
    std::string Complete(const std::string& line) {
        // Sets the variables bash would set. "zimra pu" gives the words zimra and pu with index 1.
        // For "zimra make " read drops the trailing blank, so an empty word is added and index 2
        // points to it. The built program comes first in PATH, so a call to zimra from the
        // completion reaches it. With no replies nothing is printed.
        const std::string script =
            "source /usr/share/bash-completion/bash_completion\n"
            "source '" +
            Completion +
            "'\n"
            "PATH='" ZIMRA_BIN_DIR "':$PATH\n"
            "COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}\n"
            "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
            "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            // The function bash would call for the program's name.
            "function=$(complete -p zimra | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')\n"
            "\"$function\" zimra \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
            "((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
        folder.Write("complete.sh", script);
        // The single quotes keep a trailing blank, so `line` itself must not contain one. Changing
        // the folder first lets file names complete without a path.
        return Shell("cd '" + folder.Native() + "' && bash complete.sh '" + line + "'").output;
    }

    ScratchFolder folder;
};

TEST_F(CompletionTest, CompletesSubCommandsOptionsFilesAndConnections) {
    struct Case {
        std::string line;
        std::string words;
    };
    // An option's value must not be taken for the project, as in "--color never site.zmp t". After
    // the connection nothing more is offered. Shell also captures errors, so an empty expectation
    // for the absent project means that no message appears either.
    const Case cases[] = {
        {"zimra ", "build\nhelp\nmake\npage\npublish\nrun\nserve\nverify\n"},
        {"zimra pu", "publish\n"},
        {"zimra --", "--help\n--version\n"},
        {"zimra make ", "other.zmp\nsite.zmp\n"},
        {"zimra verify s", "site.zmp\n"},
        {"zimra build --", "--color\n--help\n--quiet\n--verbose\n"},
        {"zimra publish --a", "--all\n"},
        {"zimra publish --r", "--require-tls\n"},
        {"zimra make --color ", "always\nauto\nnever\n"},
        {"zimra make --color=n", "never\n"},
        {"zimra page ", "page.zmt\n"},
        {"zimra page --project ", "other.zmp\nsite.zmp\n"},
        {"zimra run -f ", "lib.rm\n"},
        {"zimra help v", "verify\n"},
        {"zimra publish site.zmp ", "main\\ server\ntest\n"},
        {"zimra publish --all site.zmp m", "main\\ server\n"},
        {"zimra publish --color never site.zmp t", "test\n"},
        {"zimra publish other.zmp ", ""},
        {"zimra publish missing.zmp ", ""},
        {"zimra publish site.zmp test ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complete(c.line), c.words) << c.line;
}

TEST(HiddenCompletionCommandTest, IsNotInTheHelp) {
    EXPECT_EQ(Zimra({"--help"}).out.find("__complete"), std::string::npos);
    // The hidden command exists, but a wrong argument is answered as wrong usage.
    EXPECT_EQ(Zimra({"__complete", "nonsense"}).status, 2);
}

// A run-time error in a typed line, on standard error.
const char* const LineError = "5: Syntax error\nW 1+\n    ^\n";
// The position is bold and the caret bold green, each followed by a reset. The typed line has four
// characters, so the error is at column 5, under four blanks.
const char* const ColouredLineError = "\x1b[1m5:\x1b[m Syntax error\nW 1+\n\x1b[1;32m    ^\x1b[m\n";

TEST(DiagnosticColourTest, DiagnosticsAreColouredOnATerminalUnlessTurnedOff) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool terminal;
        const char* err;
    };
    // An empty NO_COLOR counts as not set: the second case expects colour with it.
    const std::vector<std::string> plainTerminal = {"TERM=xterm", "NO_COLOR="};
    // Without the option, colour needs a terminal, no NO_COLOR and a terminal type other than
    // dumb. An explicit --color wins over all three, as the last case shows.
    const Case cases[] = {
        {{"run", "W 1+"}, plainTerminal, false, LineError},
        {{"run", "W 1+"}, plainTerminal, true, ColouredLineError},
        {{"run", "--color=always", "W 1+"}, plainTerminal, false, ColouredLineError},
        {{"run", "--color", "never", "W 1+"}, plainTerminal, true, LineError},
        {{"run", "W 1+"}, {"TERM=xterm", "NO_COLOR=1"}, true, LineError},
        {{"run", "W 1+"}, {"TERM=dumb", "NO_COLOR="}, true, LineError},
        {{"run", "--color=always", "W 1+"}, {"TERM=dumb", "NO_COLOR=1"}, true, ColouredLineError},
    };
    for (const Case& c : cases) {
        const Outcome outcome = c.terminal ? ZimraOnTerminal(c.arguments, c.environment)
                                           : Zimra(c.arguments, c.environment);
        EXPECT_EQ(outcome.status, 1);
        // The failure label reads index 1 of both lists, so each case needs at least two arguments
        // and two environment entries.
        EXPECT_EQ(outcome.err, c.err)
            << c.arguments[1] << " " << c.environment[1] << " " << c.terminal;
    }
}

} // namespace
