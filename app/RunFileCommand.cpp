// zimra run -f FILE.rm [LABEL]: runs a module file from a label, or from its
// start, with the file's folder as the project folder.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/SourceLookup.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/ProjectAccess.h"
#include "engine/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "shell/Messages.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int ExitError = 1;
constexpr int ExitInterrupted = 130;

} // namespace

int RunModuleFile(int argc, char** argv) {
    if (argc < 1 || argc > 2)
        return UsageError("run -f takes a module file and an optional label");
    const std::string shown = argv[0];
    const LString path = platform::AbsoluteProgramPath(platform::FromNativePath(shown));
    const LString fileName = platform::ExtractName(path);
    const std::string_view name = fileName.View();
    if (name.size() <= 3 || !platform::EqualNoCase(name.substr(name.size() - 3), ".RM"))
        return UsageError("run -f takes a module file (.rm)");
    if (!LoadProgramFiles())
        return ExitError;
    const LString module(name.substr(0, name.size() - 3));
    const LString label =
        argc == 2 ? LString(platform::CodePage::Current().FromUtf8(argv[1])) : LString();
    const LString folder = platform::ExtractFolder(path);
    Engine::NoProjectAccess().SetFolder(folder);

    platform::InstallInterruptHandler();
    Engine::Initialize();
    Engine::ClearModules();
    int status = 0;
    try {
        // The module label's cancel check is the user interface's break
        // poll, which turns true after SIGINT.
        Engine::CallModuleLabel(module, label);
        Engine::ResetDevices();
    } catch (const MError& error) {
        std::fflush(stdout);
        LString text;
        platform::ReadWholeFile(path, text);
        ReportEngineError(error,
                          MakeSourceLookup(module + ".RM", shown, Engine::SplitLines(text.View())));
        status = error.Code == Engine::ErrCancelled ? ExitInterrupted : ExitError;
    } catch (const Exception& error) {
        std::fflush(stdout);
        ReportFailure(error);
        status = ExitError;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zimra: %s\n", error.what());
        status = ExitError;
    }
    Engine::ResetDevices();
    std::fflush(stdout);
    if (status == 0 && platform::TakeInterrupt()) {
        std::fprintf(stderr, "%s\n", TerminalText(Mes(100001 + Engine::ErrCancelled)).c_str());
        status = ExitInterrupted;
    }
    return status;
}
