// zimra run 'LINE': one line of macro code, as the console would run it.
// zimra run -f FILE.rm [LABEL]: a module file from a label or its start.

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessRun.h"
#include "app/HeadlessSetup.h"
#include "base/CodePage.h"
#include "engine/Engine.h"

#include <cstring>

int RunCommand(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "-f") == 0)
        return RunModuleFile(argc - 1, argv + 1);
    if (argc != 1)
        return UsageError("run takes one line of macro code");
    if (!LoadProgramFiles())
        return ExitError;
    const LString line(CodePage::Current().FromUtf8(argv[0]));
    return RunHeadless(
        [&line](const Engine::CancelCheck& cancel) { Engine::RunLine(line, cancel); },
        [&line](const MError& error) { ReportLineError(error, line); });
}
