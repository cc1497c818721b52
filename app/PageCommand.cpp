// zimra page FILE.zmt: compiles one page as a make would (without the
// project's library module and output recoding) and writes the output lines,
// joined with LF, to standard output. The page's folder is the project
// folder.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/SourceLookup.h"
#include "engine/DeviceStringList.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/PageScanner.h"
#include "engine/ProjectAccess.h"
#include "engine/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "shell/Messages.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ExitError = 1;
constexpr int ExitInterrupted = 130;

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
    if (argc != 1)
        return UsageError("page takes one macro source file");
    if (!LoadProgramFiles())
        return ExitError;
    const std::string shown = argv[0];
    const LString path = platform::AbsoluteProgramPath(platform::FromNativePath(shown));
    LString text;
    if (!platform::ReadWholeFile(path, text)) {
        ReportFailure(EDos(LString(platform::CodePage::Current().FromUtf8(shown))));
        return ExitError;
    }
    const std::vector<LString> lines = Engine::SplitLines(text.View());
    const LString sourceName = platform::ExtractName(path);
    const LString folder = platform::ExtractFolder(path);
    Engine::NoProjectAccess().SetFolder(folder);

    platform::InstallInterruptHandler();
    Engine::Initialize();
    Engine::ClearModules();
    std::vector<LString> output;
    auto device = std::make_unique<DeviceStringList>(output);
    Device& page = *device;
    Engine::AddOutputDevice(LString("DOC"), std::move(device));
    Engine::ResetScopes();
    bool cancelled = false;
    const Engine::CancelCheck cancel = [&cancelled] {
        if (platform::TakeInterrupt())
            cancelled = true;
        return cancelled;
    };
    int status = 0;
    try {
        Engine::PageScanner scanner(lines, page, sourceName);
        Engine::CompilePage(scanner, cancel);
    } catch (const MError& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        ReportEngineError(error, MakeSourceLookup(sourceName, shown, lines));
        status = error.Code == Engine::ErrCancelled ? ExitInterrupted : ExitError;
    } catch (const Exception& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        ReportFailure(error);
        status = cancelled ? ExitInterrupted : ExitError;
    } catch (const std::exception& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        std::fprintf(stderr, "zimra: %s\n", error.what());
        status = ExitError;
    }
    if (status != 0)
        return status;
    if (!Engine::ResetDevices()) {
        ReportFailure(EDos());
        return ExitError;
    }
    if (platform::TakeInterrupt()) {
        std::fprintf(stderr, "%s\n", TerminalText(Mes(65)).c_str());
        return ExitInterrupted;
    }
    WriteOutput(output);
    std::fflush(stdout);
    return 0;
}
