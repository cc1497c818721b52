// zimra page FILE.zmt: compiles one page as a make would (without the
// project's library module and output recoding) and writes the output lines,
// joined with LF, to standard output. The page's folder is the project
// folder.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessRun.h"
#include "app/HeadlessSetup.h"
#include "app/SourceLookup.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "engine/DeviceStringList.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/PageScanner.h"
#include "engine/ProjectAccess.h"
#include "platform/FileSystem.h"

#include <cstdio>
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

} // namespace

int PageCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("page", argc, argv, arguments))
        return *exit;
    if (arguments.Has("--project"))
        return SubCommandUsageError("page", "--project is not available in this build");
    if (arguments.Operands.size() != 1)
        return SubCommandUsageError("page", "takes one macro source file");
    if (!LoadProgramFiles())
        return ExitError;
    const std::string shown = arguments.Operands[0];
    const LString path = platform::AbsoluteProgramPath(platform::FromNativePath(shown));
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
        Engine::PageScanner scanner(lines, page, sourceName);
        Engine::CompilePage(scanner, cancel);
    };
    const auto report = [&](const MError& error) {
        ReportEngineError(error, MakeSourceLookup(sourceName, shown, lines));
    };
    const int status = RunHeadless(run, report);
    if (status != 0)
        return status;
    WriteOutput(output);
    std::fflush(stdout);
    return 0;
}
