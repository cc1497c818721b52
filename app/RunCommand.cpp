// zimra run 'LINE': one line of macro code, as the console would run it.
// zimra run -f FILE.rm [LABEL]: a module file from a label or its start.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessTables.h"
#include "engine/Engine.h"
#include "platform/CodePage.h"
#include "platform/Interrupt.h"
#include "shell/Messages.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int ExitError = 1;
constexpr int ExitInterrupted = 130;

} // namespace

int RunCommand(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "-f") == 0)
        return RunModuleFile(argc - 1, argv + 1);
    if (argc != 1)
        return UsageError("run takes one line of macro code");
    if (!LoadProgramFiles())
        return ExitError;
    const LString line(platform::CodePage::Current().FromUtf8(argv[0]));
    platform::InstallInterruptHandler();
    Engine::Initialize();
    HeadlessTables tables;
    int status = 0;
    try {
        Engine::RunLine(line, [] { return platform::TakeInterrupt(); });
        Engine::ResetDevices();
    } catch (const MError& error) {
        std::fflush(stdout);
        ReportLineError(error, line);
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
    std::fflush(stdout);
    // Changes made before an error are kept, as the desktop's timer would.
    if (!tables.SaveAfterRun() && status == 0)
        status = ExitError;
    if (status == 0 && platform::TakeInterrupt()) {
        // Ctrl+C during the last command, after the last poll.
        std::fprintf(stderr, "%s\n", TerminalText(Mes(100001 + Engine::ErrCancelled)).c_str());
        status = ExitInterrupted;
    }
    if (!tables.SaveAtExit() && status == 0)
        status = ExitError;
    return status;
}
