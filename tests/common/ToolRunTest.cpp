/*
 * Checks how external tools are stored, chosen and started. The ToolTest fixture runs RunTool
 * against a scratch site holding news.zmt and its output SITE/news.html. Callbacks in the
 * environment count saves and compiles and note opened files, while a small script prints the
 * arguments it receives into out.txt. A test thus sees both what the command asked of the program
 * and what reached the tool. The second argument of RunTool is a position: 1 runs the first
 * record, 0 picks a viewer by extension.
 */
#include "common/ToolRun.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/ToolRecord.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

ToolArguments Numbered() {
    ToolArguments a;
    // Index 0 belongs to %1, so the entry for %n reads "an", as in a1 to a8.
    for (int i = 0; i < 8; ++i)
        a[static_cast<size_t>(i)] = LString("a") + LString(i + 1);
    return a;
}

TEST(ExpandPlaceholders, EightArgumentsAndTextsThatStayAsWritten) {
    // Unlike message formatting, an unknown placeholder is kept and not blanked. "%12" stays whole
    // and is not read as %1 followed by 2, and "%1!s!" is left as written too.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%6/%2.%4", "a6/a2.a4"}, {"%1 %8", "a1 a8"}, {"100%% %3", "100% a3"},  {"%9 %1", "%9 %1"},
        {"%12", "%12"},           {"%99 x", "%99 x"}, {"%1!s! %2", "%1!s! %2"}, {"%1!d!", "%1!d!"},
        {"plain", "plain"},       {"", ""},           {"end %", "end %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPlaceholders(c.text, Numbered()).ToStdString(), c.expected) << c.text;
}

TEST(ExpandPlaceholders, ReportsThePlaceholdersUsed) {
    std::vector<int> used;
    // The doubled percent sign is an escaped one, so the 5 after it is plain text and is not
    // reported.
    ExpandPlaceholders("%2 %%5 %7", Numbered(), &used);
    EXPECT_EQ(used, (std::vector<int>{2, 7}));
}

TEST(ShellPrograms, AreKnownByTheirName) {
    // Only the last part of the path counts, with either kind of slash: "/bin/sh/x" ends in x and
    // is no shell, and "shx" shows that the whole name must match.
    for (const char* shell : {"/bin/sh", "bash", "/usr/bin/dash", "\\bin\\zsh"})
        EXPECT_TRUE(IsShellProgram(shell)) << shell;
    for (const char* other : {"/usr/bin/tidy", "shx", "/bin/sh/x", ""})
        EXPECT_FALSE(IsShellProgram(other)) << other;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.LoadMessageFile(
            "52=Cannot open \"%1\" (system error %2).\r\n102=Check the tool.\r\n");
        program.WriteConfig("");
        LoadConfig();
        program.folder.Write("site/news.zmt", "x");
        program.folder.Write("site/SITE/news.html", "<p>news</p>\n");
        environment.ProjectFolder = program.folder.ProgramPath("site");
        environment.DestFolder = program.folder.ProgramPath("site/SITE");
        environment.SaveAll = [this] { ++saves; };
        // Returns compiledName, which is empty until a test sets it; RunTool takes an empty name
        // to mean that there is no output to go on with.
        environment.Compile = [this](const LString& document) {
            ++compiles;
            return compiledName;
        };
        environment.OutputName = [](const LString& document) {
            // Swaps the last extension for .html, so news.zmt gives news.html.
            return LString(document.View().substr(0, document.View().rfind('.'))) + ".html";
        };
        environment.OpenAssociated = [this](const LString& target, const LString& folder) {
            opened.push_back(target.ToStdString());
        };
    }

    // A tool that writes its arguments, one a line, to standard output.
    ToolRecord EchoTool(const char* commandLine, int kind) {
        // The space in the file name checks that the program path is used whole. Quoting "$@" in
        // the script keeps an argument with spaces on one output line.
        program.folder.Write("bin/echo args", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
        std::filesystem::permissions(program.folder.Native("bin/echo args"),
                                     std::filesystem::perms::owner_all);
        ToolRecord tool;
        tool.Description = "Echo";
        tool.Program = LString(program.folder.Native("bin/echo args"));
        tool.CommandLine = commandLine;
        tool.Kind = kind;
        tool.Capture = true;
        tool.ResultName = LString(program.folder.Native("out.txt"));
        return tool;
    }

    std::string Output() const { return program.folder.Read("out.txt"); }

    ProgramFolder program;
    ToolEnvironment environment;
    LString compiledName;
    int saves = 0;
    int compiles = 0;
    std::vector<std::string> opened;
};

TEST_F(ToolTest, RecordsRoundTripThroughTheStore) {
    ToolRecord a;
    a.Description = "Tidy";
    a.Program = "/usr/bin/tidy";
    a.CommandLine = "-q %6/%2.%4";
    a.OpenResult = true;
    a.ResultName = "%6/check.txt";
    a.Button = true;
    // This is 0x4000 + 0x54, or 16468 in decimal, the same number the next test reads from text.
    a.HotKey = 0x4000 | 'T';
    a.Kind = ToolRecord::CompiledFile;
    a.Capture = true;
    a.Extensions = "*.htm;*.html";
    ToolRecord b;
    b.Description = "Shell";
    WriteTools({a, b, a});
    EXPECT_EQ(ReadTools(), (std::vector<ToolRecord>{a, b, a}));
    // Writing a shorter list must also clear the records left over from the longer one; otherwise
    // Tool1 and Tool2 would come back on the next read.
    WriteTools({b});
    EXPECT_EQ(ReadTools(), std::vector<ToolRecord>{b});
    EXPECT_TRUE(GetConfig("Tool1").IsEmpty());
    WriteTools({});
    EXPECT_TRUE(GetConfig("Tool0").IsEmpty());
}

TEST_F(ToolTest, NumericFieldsReadLeadingDigitsAndShortRecordsAreFilled) {
    // Fields are separated by the byte 1. "1x" counts as 1 and "16468z" as 16468, the kind 7 falls
    // back to NoFile, and the fields after it keep their defaults. The literal is split because a
    // digit right after \x01 would be read as part of the escape.
    const ToolRecord record = ToolRecord::FromText("D\x01p\x01\x01\x01"
                                                   "1x\x01r\x01"
                                                   "0\x01"
                                                   "16468z\x01"
                                                   "7");
    EXPECT_EQ(record.Description, "D");
    EXPECT_TRUE(record.OpenResult);
    EXPECT_EQ(record.HotKey, 16468);
    EXPECT_EQ(record.Kind, ToolRecord::NoFile);
    EXPECT_FALSE(record.Capture);
    EXPECT_TRUE(record.Extensions.IsEmpty());
}

TEST_F(ToolTest, TheFirstMatchingRecordIsTheViewer) {
    ToolRecord text, first, second;
    text.Extensions = "*.txt";
    first.Extensions = "*.htm;*.html";
    second.Extensions = "*.html";
    const std::vector<ToolRecord> tools = {text, first, second};
    // Both the second and the third record match news.html; the lower index wins, so the order of
    // the list decides.
    EXPECT_EQ(FindViewer(tools, "news.html"), 1);
    EXPECT_EQ(FindViewer(tools, "a.txt"), 0);
    EXPECT_EQ(FindViewer(tools, "a.css"), -1);
}

TEST_F(ToolTest, ACompiledFileToolGetsTheOutputAfterTheMake) {
    compiledName = program.folder.ProgramPath("site/SITE/news.html");
    // After the compile the placeholders describe the output, not the source: %6 is the folder
    // site/SITE and %4 is html, while %1 is still news.
    RunTool({EchoTool("%6/%2.%4 \"%1\"", ToolRecord::CompiledFile)}, 1, "news.zmt", environment);
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(Output(), program.folder.Native("site/SITE") + "/news.html\nnews\n");
}

TEST_F(ToolTest, WithoutCompilingTheToolGetsTheSource) {
    // The documents are saved but not compiled, and the same command line now yields the source:
    // %6 becomes the project folder and %4 becomes zmt.
    environment.ViewWithoutCompiling = true;
    RunTool({EchoTool("%6/%2.%4", ToolRecord::CompiledFile)}, 1, "news.zmt", environment);
    EXPECT_EQ(compiles, 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Output(), program.folder.Native("site") + "/news.zmt\n");
}

TEST_F(ToolTest, CapturedOutputIsOpenedWhenAsked) {
    compiledName = program.folder.ProgramPath("site/SITE/news.html");
    ToolRecord tool = EchoTool("%2", ToolRecord::CompiledFile);
    // The result name is expanded with the same values as the command line, so the captured text
    // lands beside the compiled page. It is opened by its program path, not the native one.
    tool.ResultName = "%6/check.txt";
    tool.OpenResult = true;
    RunTool({tool}, 1, "news.zmt", environment);
    EXPECT_EQ(program.folder.Read("site/SITE/check.txt"), "news\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], program.folder.ProgramPath("site/SITE/check.txt").ToStdString());
}

TEST_F(ToolTest, AnEmptyCompileEndsTheCommand) {
    RunTool({EchoTool("%2", ToolRecord::CompiledFile)}, 1, "news.zmt", environment);
    EXPECT_EQ(compiles, 1);
    // The output file would exist if the script had been started, so its absence shows that the
    // command stopped after the compile.
    EXPECT_FALSE(std::filesystem::exists(program.folder.Native("out.txt")));
}

TEST_F(ToolTest, WithoutAViewerTheOutputOpensWithTheDesktop) {
    compiledName = program.folder.ProgramPath("site/SITE/news.html");
    // There is no record to choose from, so the compiled file goes to OpenAssociated.
    RunTool({}, 0, "news.zmt", environment);
    EXPECT_EQ(opened, std::vector<std::string>{compiledName.ToStdString()});
}

TEST_F(ToolTest, TheViewerIsChosenByTheOutputExtension) {
    compiledName = program.folder.ProgramPath("site/SITE/news.html");
    ToolRecord css = EchoTool("css", ToolRecord::CompiledFile);
    css.Extensions = "*.css";
    ToolRecord html = EchoTool("html %2", ToolRecord::CompiledFile);
    html.Extensions = "*.htm;*.html";
    // The document is a .zmt, yet the second record is chosen, because its pattern matches the
    // compiled news.html.
    RunTool({css, html}, 0, "news.zmt", environment);
    EXPECT_EQ(Output(), "html\nnews\n");
}

TEST_F(ToolTest, AShellProgramRefusesValuesWithMetacharacters) {
    program.folder.Write("site/a;b.zmt", "x");
    // The shell would parse the expanded text again and take the semicolon in "a;b" as the end of
    // a command. RunTool therefore raises an error before starting anything.
    ToolRecord tool = EchoTool("-c \"echo %1\"", ToolRecord::SourceFile);
    tool.Program = "/bin/sh";
    try {
        RunTool({tool}, 1, "a;b.zmt", environment);
        FAIL() << "the tool ran";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot open \"a;b\" (system error 87).");
    }
    EXPECT_FALSE(std::filesystem::exists(program.folder.Native("out.txt")));
    // The same value goes to a program that is no shell as one argument.
    RunTool({EchoTool("%1", ToolRecord::SourceFile)}, 1, "a;b.zmt", environment);
    EXPECT_EQ(Output(), "a;b\n");
    // A shell whose command line uses only harmless values runs.
    tool.CommandLine = "-c \"echo %1 %3\"";
    RunTool({tool}, 1, "news.zmt", environment);
    EXPECT_EQ(Output(), "news zmt\n");
}

TEST_F(ToolTest, AMissingProgramCarriesTheHint) {
    ToolRecord tool = EchoTool("", ToolRecord::SourceFile);
    tool.Program = LString(program.folder.Native("bin/none"));
    try {
        RunTool({tool}, 1, "news.zmt", environment);
        FAIL() << "the tool ran";
    } catch (const Exception& error) {
        // Looks only for the hint from message 102, so the test does not depend on the rest of the
        // error text.
        EXPECT_NE(error.Message().View().find("Check the tool."), std::string_view::npos)
            << error.Message().c_str();
    }
}

TEST_F(ToolTest, AnAbsoluteDocumentGivesItsOwnFolder) {
    const ToolArguments a =
        DocumentArguments(program.folder.ProgramPath("other/page.zmt"), environment);
    EXPECT_EQ(a[0], "page");
    EXPECT_EQ(a[2], "zmt");
    EXPECT_EQ(a[4].ToStdString(), program.folder.Native("other"));
    EXPECT_EQ(a[5].ToStdString(), program.folder.Native("site/SITE"));
    EXPECT_EQ(a[6], "/usr/bin");
    // For a relative name %1 keeps the subfolder, with slashes turned to the native form, and
    // loses only the last extension: sub\page.x.zmt gives sub/page.x. %5 stays the project folder.
    const ToolArguments relative = DocumentArguments("sub\\page.x.zmt", environment);
    EXPECT_EQ(relative[0], "sub/page.x");
    EXPECT_EQ(relative[4].ToStdString(), program.folder.Native("site"));
}

} // namespace
