// zimra page FILE.zmt: compiles one page as a make would (without the
// project's library module and output recoding) and writes the output lines,
// joined with LF, to standard output. The page's folder is the project
// folder and the page is the current source.
//
// zimra page --project SITE.zmp FILE.zmt: compiles the page as a make of the
// project would (its folder, library module, the entry's start-before-compile
// module, its tables) and writes exactly the bytes the make would write.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessRun.h"
#include "app/HeadlessSetup.h"
#include "app/SourceLookup.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "common/PathHelpers.h"
#include "engine/DeviceStringList.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/PageScanner.h"
#include "engine/ProjectAccess.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/CurrentSource.h"
#include "project/EngineProjectAccess.h"
#include "project/OutputWriter.h"
#include "project/PageCompile.h"
#include "project/Project.h"
#include "project/SourceText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void WriteOutput(const std::vector<LString>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            std::fputc('\n', stdout);
        const std::string text = TerminalText(lines[i]);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

// The page as a project entry: the entry's own path when the project lists
// the file, else the path relative to the project folder.
LString EntryPathOf(const TProject& project, const LString& path) {
    const LString folder = project.GetFolder();
    for (int i = 0; i < project.EntryCount(); ++i) {
        const LString entry = project.EntryPath(i);
        if (!entry.IsEmpty() && EqualNoCase(EntryFilePath(entry, folder).View(), path.View()))
            return entry;
    }
    return RelativePath(path, folder);
}

int ProjectPage(const std::string& projectFile, const std::string& shown, const LString& path) {
    try {
        SetCurrentProject(std::make_unique<TProject>(platform::FromNativePath(projectFile)));
    } catch (const Exception& error) {
        ReportFailure(error);
        return ExitError;
    }
    InstallEngineProjectAccess();
    TProject& project = Project::Current();
    const LString entry = EntryPathOf(project, path);
    LString bytes;
    std::vector<LString> lines;
    const auto run = [&](const Engine::CancelCheck& cancel) {
        const CurrentSourceScope current(entry);
        lines = ReadSourceLines(path, false, nullptr);
        std::vector<LString> output;
        CompileMacroPage(entry, lines, project.Library(), project.GetStartModule(entry), cancel,
                         output);
        bytes = OutputBytes(output, project.SaveStyle(),
                            IsHTMLFile(platform::ExtractName(project.GetOutputName(entry))));
    };
    const auto report = [&](const MError& error) {
        ReportEngineError(error, MakeSourceLookup(entry, shown, lines));
    };
    const int status = RunHeadless(run, report);
    CloseCurrentProject();
    if (status != 0)
        return status;
    std::fwrite(bytes.Data(), 1, static_cast<size_t>(bytes.Length()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

int PageCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("page", argc, argv, arguments))
        return *exit;
    if (arguments.Operands.size() != 1)
        return SubCommandUsageError("page", "takes one macro source file");
    const std::string projectFile =
        arguments.Has("--project") ? *arguments.Value("--project") : std::string();
    if (!LoadProgramFiles())
        return ExitError;
    const std::string shown = arguments.Operands[0];
    const LString path = platform::AbsoluteProgramPath(platform::FromNativePath(shown));
    if (!projectFile.empty())
        return ProjectPage(projectFile, shown, path);
    LString text;
    if (!platform::ReadWholeFile(path, text)) {
        ReportFailure(EDos(LString(CodePage::Current().FromUtf8(shown))));
        return ExitError;
    }
    const std::vector<LString> lines = Engine::SplitLines(text.View());
    const LString sourceName = platform::ExtractName(path);
    const LString folder = platform::ExtractFolder(path);
    Engine::NoProjectAccess().SetFolder(folder);

    std::vector<LString> output;
    const auto run = [&](const Engine::CancelCheck& cancel) {
        Engine::ClearModules();
        auto device = std::make_unique<DeviceStringList>(output);
        Device& page = *device;
        Engine::AddOutputDevice(LString("DOC"), std::move(device));
        Engine::ResetScopes();
        Engine::NoProjectAccess().SetCurrentSource(sourceName);
        Engine::PageScanner scanner(lines, page, sourceName);
        Engine::CompilePage(scanner, cancel);
    };
    const auto report = [&](const MError& error) {
        ReportEngineError(error, MakeSourceLookup(sourceName, shown, lines));
    };
    const int status = RunHeadless(run, report);
    Engine::NoProjectAccess().SetCurrentSource(LString());
    if (status != 0)
        return status;
    WriteOutput(output);
    std::fflush(stdout);
    return 0;
}
