/*
 * Runs external tools on a document, or hands the file to its associated program when no tool
 * fits. RunTool picks the record, and RunRecord fills the placeholder values, saves or compiles,
 * expands the record's texts and starts the process. The values %1 to %8 sit in slots 0 to 7 of
 * ToolArguments: base names, extensions and folders of source and output, then the system folder
 * twice. They are native UTF-8 text with "/", while folders and files passed to the environment's
 * callbacks are program paths with "\".
 */
#include "common/ToolRun.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/FileHelpers.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

#include <string_view>

namespace {

constexpr int ArgumentCount = 8;
const char* const SystemFolder = "/usr/bin";

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// The native text of a program path as it is written (no lookup): UTF-8,
// "/" for "\".
LString NativeText(const LString& path) {
    // Converted before the loop, because in some multi-byte code pages the byte of "\" can be the
    // second half of a character; in UTF-8 it cannot.
    std::string text = CodePage::Current().ToUtf8(path.View());
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return LString(text);
}

// Prefers the path that platform::NativePath finds and falls back to the plain conversion when
// that comes back empty. An empty folder stays empty.
LString NativeFolder(const LString& folder) {
    if (folder.IsEmpty())
        return folder;
    const std::string native = platform::NativePath(folder);
    return native.empty() ? NativeText(folder) : LString(native);
}

// A native text (a placeholder expansion) as a program path.
LString ProgramPath(const LString& native) {
    return platform::FromNativePath(CodePage::Current().FromUtf8(native.View()));
}

// Only a dot in the last component counts: "docs\a.b.zm" splits into "docs\a.b" and "zm", while
// "v1.2\readme" stays whole with an empty extension.
void SplitAtLastDot(const LString& name, LString& base, LString& extension) {
    const std::string_view text = name.View();
    const size_t dot = text.rfind('.');
    size_t separator = text.find_last_of("/\\");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
        base = name;
        extension.Clear();
        return;
    }
    base = LString(text.substr(0, dot));
    extension = LString(text.substr(dot + 1));
}

// Runs a started tool's process: waits (keeping the window alive) when its
// output is captured.
void Launch(const ToolRecord& tool, const LString& program, const LString& commandLine,
            const LString& startFolder, const LString& resultFile,
            const ToolEnvironment& environment) {
    platform::Process process =
        StartProgram(program, commandLine, startFolder, tool.Capture ? resultFile : LString());
    if (tool.Capture)
        WaitForProcess(process, environment.Poll);
    else
        process.Detach();
}

// The program as started: a native path made a program path, or a bare
// name for the PATH lookup.
LString ProgramToStart(const LString& expanded) {
    // A "/" marks a path, so "%7/less" becomes /usr/bin/less and then a program path, while "less"
    // is left to the PATH lookup.
    if (expanded.Contains('/'))
        return ProgramPath(expanded);
    return LString(CodePage::Current().FromUtf8(expanded.View()));
}

// A relative result lies in the output folder when there is one. Empty stays empty, which
// RunRecord reads as "no result file".
LString ResultPath(const LString& expanded, const ToolEnvironment& environment) {
    if (expanded.IsEmpty())
        return expanded;
    const LString path = ProgramPath(expanded);
    if (platform::IsAbsoluteProgramPath(path) || environment.DestFolder.IsEmpty())
        return path;
    return environment.DestFolder + "\\" + path;
}

// A null `tool` means the associated program. The order of steps matters: slots 1 and 3 get their
// values only after saving or compiling, and the command line and result name are expanded after
// that.
void RunRecord(const ToolRecord* tool, const LString& document,
               const ToolEnvironment& environment) {
    ToolArguments arguments = DocumentArguments(document, environment);
    const LString startFolderText = tool && !tool->StartFolder.IsEmpty()
                                        ? ExpandPlaceholders(tool->StartFolder, arguments)
                                        : LString();
    // Start folder and program are expanded before the output is known, so %2 and %4 are still
    // empty in them.
    const LString startFolder =
        startFolderText.IsEmpty() ? environment.ProjectFolder : ProgramPath(startFolderText);
    const LString program = tool ? ExpandPlaceholders(tool->Program, arguments) : LString();

    const bool sourceMode =
        environment.ViewWithoutCompiling || (tool && tool->Kind == ToolRecord::SourceFile);
    if (sourceMode) {
        if (environment.SaveAll)
            environment.SaveAll();
        // Without compiling, the source stands in for the output, so a command line written with
        // %2, %4 and %6 opens the source file itself.
        arguments[1] = arguments[0];
        arguments[3] = arguments[2];
        arguments[5] = arguments[4];
    } else {
        const LString output = environment.Compile ? environment.Compile(document) : LString();
        // No output name means there is nothing to show, so the run ends here without a message.
        if (output.IsEmpty())
            return;
        LString base, extension;
        SplitAtLastDot(output, base, extension);
        // %2 takes the bare name. The +2 steps from a position counted from 0 to one counted from
        // 1, and past the "\": in "\out\page" the last "\" is at 4, so the name starts at 6.
        LString name = base;
        if (platform::IsAbsoluteProgramPath(base))
            name =
                base.SubString(static_cast<int>(base.View().find_last_of('\\')) + 2, base.Length());
        arguments[1] = NativeText(name);
        arguments[3] = extension;
        if (!tool) {
            environment.OpenAssociated(platform::IsAbsoluteProgramPath(output)
                                           ? output
                                           : environment.DestFolder + "\\" + output,
                                       environment.DestFolder);
            return;
        }
    }
    // Reached without a tool only in source mode, as the compiled case has already returned; the
    // document itself is opened.
    if (!tool) {
        environment.OpenAssociated(platform::IsAbsoluteProgramPath(document)
                                       ? document
                                       : environment.ProjectFolder + "\\" + document,
                                   environment.ProjectFolder);
        return;
    }
    // Collects the placeholders of the command line alone, for the shell check below.
    std::vector<int> used;
    const LString commandLine = ExpandPlaceholders(tool->CommandLine, arguments, &used);
    const LString resultFile =
        ResultPath(ExpandPlaceholders(tool->ResultName, arguments), environment);
    // A record without a program has its expanded command line opened as a file.
    if (program.IsEmpty()) {
        environment.OpenAssociated(commandLine, environment.ProjectFolder);
    } else {
        // Tested on the expanded name, so a shell that comes in through a placeholder is noticed
        // too. Only the inserted values are checked; the record's own text may use shell syntax.
        if (IsShellProgram(program))
            RefuseShellMetacharacters(arguments, used);
        Launch(*tool, ProgramToStart(program), commandLine, startFolder, resultFile, environment);
    }
    if (tool->Kind == ToolRecord::CompiledFile && tool->OpenResult && !resultFile.IsEmpty())
        environment.OpenAssociated(resultFile, environment.DestFolder);
}

} // namespace

// Works in two passes: the first checks the numbers, the second lets FormatInserts build the text.
// If either fails, the text comes back unchanged and `used` is not touched. With "index" and "zm"
// in slots 0 and 2, "%1.%3" gives "index.zm".
LString ExpandPlaceholders(const LString& text, const ToolArguments& arguments,
                           std::vector<int>* used) {
    const std::string_view t = text.View();
    std::vector<int> numbers;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%' || i + 1 >= t.size())
            continue;
        const char c = t[i + 1];
        if (!IsDigitChar(c) || c == '0') {
            ++i; // "%%" and the other escapes take the next character
            continue;
        }
        int number = c - '0';
        size_t end = i + 2;
        // Two digits are read as one number, so "%12" means 12, not %1 followed by "2". That is
        // above 8 and leaves the whole text unexpanded, as does a "!" after the number.
        if (end < t.size() && IsDigitChar(t[end]))
            number = number * 10 + (t[end++] - '0');
        if (number > ArgumentCount || (end < t.size() && t[end] == '!'))
            return text;
        numbers.push_back(number);
        i = end - 1;
    }
    LString result;
    if (!FormatInserts(text, arguments.data(), ArgumentCount, result))
        return text;
    if (used)
        *used = std::move(numbers);
    return result;
}

// Compares the last path component exactly, letter case included: "/usr/bin/bash" counts, "Bash"
// does not. Both separators are accepted.
bool IsShellProgram(const LString& program) {
    static const char* const shells[] = {"sh",   "bash", "dash", "zsh",  "ksh",
                                         "mksh", "csh",  "tcsh", "fish", "busybox"};
    const std::string_view text = program.View();
    const size_t separator = text.find_last_of("/\\");
    const std::string_view name =
        separator == std::string_view::npos ? text : text.substr(separator + 1);
    for (const char* shell : shells)
        if (name == shell)
            return true;
    return false;
}

// A shell would read these characters as syntax instead of as part of a file name, so a document
// named "a;b" throws before anything starts. The numbers must lie in 1 to 8, as ExpandPlaceholders
// delivers them.
void RefuseShellMetacharacters(const ToolArguments& arguments, const std::vector<int>& used) {
    for (const int number : used) {
        const LString& value = arguments[static_cast<size_t>(number - 1)];
        if (value.View().find_first_of("&|;<>$`\"'\r\n") != std::string_view::npos)
            throw Exception(FormatMes(52, value, LString(platform::ErrorInvalidParameter)));
    }
}

// Leaves slots 1 and 3 empty for RunRecord. A relative document keeps its subfolder in the name:
// "sub\index.zm" gives %1 "sub/index" and %5 the project folder, so the two still join to the full
// path.
ToolArguments DocumentArguments(const LString& document, const ToolEnvironment& environment) {
    ToolArguments arguments;
    LString base, extension;
    SplitAtLastDot(document, base, extension);
    if (platform::IsAbsoluteProgramPath(base)) {
        const std::string_view text = base.View();
        const size_t separator = text.find_last_of('\\');
        arguments[0] = NativeText(LString(text.substr(separator + 1)));
        arguments[4] = NativeFolder(platform::ExtractFolder(base));
    } else {
        arguments[0] = NativeText(base);
        arguments[4] = NativeFolder(environment.ProjectFolder);
    }
    arguments[2] = extension;
    arguments[5] = NativeFolder(environment.DestFolder);
    arguments[6] = SystemFolder;
    arguments[7] = SystemFolder;
    return arguments;
}

// With no document, only the two system folder placeholders have a value.
ToolArguments NoFileArguments() {
    ToolArguments arguments;
    arguments[6] = SystemFolder;
    arguments[7] = SystemFolder;
    return arguments;
}

// Numbers count from 1, and one past the end is ignored; 0 or less picks a viewer by the output
// name. The chosen record is a pointer into `tools`, so the callbacks must not change that list
// during the run.
void RunTool(const std::vector<ToolRecord>& tools, int number, const LString& document,
             const ToolEnvironment& environment) {
    const ToolRecord* tool = nullptr;
    if (number >= 1) {
        if (number > static_cast<int>(tools.size()))
            return;
        tool = &tools[static_cast<size_t>(number - 1)];
    } else {
        // The name is asked for before compiling, because the viewer's kind decides whether to
        // compile at all.
        const LString output = environment.OutputName ? environment.OutputName(document) : document;
        const int viewer = FindViewer(tools, output);
        if (viewer >= 0)
            tool = &tools[static_cast<size_t>(viewer)];
    }
    try {
        RunRecord(tool, document, environment);
    } catch (const EDos& error) {
        // A missing file or folder gets the text of message 102 added and becomes a plain
        // Exception; other errors pass on with their type and code.
        if (error.Code() == platform::ErrorFileNotFound ||
            error.Code() == platform::ErrorPathNotFound)
            throw Exception(error.Message() + "\n" + Mes(102));
        throw;
    }
}

// Only the program text is expanded, and the process is detached at once: the record's Kind,
// Capture and result settings play no part here.
void RunToolWithoutDocument(const ToolRecord& tool, const ToolEnvironment& environment) {
    const ToolArguments arguments = NoFileArguments();
    const LString program = ExpandPlaceholders(tool.Program, arguments);
    try {
        if (program.IsEmpty()) {
            environment.OpenAssociated(tool.StartFolder, environment.ProjectFolder);
            return;
        }
        platform::Process process =
            StartProgram(ProgramToStart(program), tool.StartFolder, environment.ProjectFolder);
        process.Detach();
    } catch (const EDos& error) {
        if (error.Code() == platform::ErrorFileNotFound ||
            error.Code() == platform::ErrorPathNotFound)
            throw Exception(error.Message() + "\n" + Mes(102));
        throw;
    }
}
