// zimra run 'LINE': one line of macro code, as the console would run it.
// zimra run -f FILE.rm [LABEL]: a module file from a label or its start.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessRun.h"
#include "app/HeadlessSetup.h"
#include "app/RunFileCommand.h"
#include "base/CodePage.h"
#include "engine/Engine.h"

#include <optional>

int RunCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("run", argc, argv, arguments))
        return *exit;
    if (const std::string* module = arguments.Value("-f"))
        return RunModuleFile(*module, arguments.Operands);
    if (arguments.Operands.size() != 1)
        return SubCommandUsageError("run", "takes one line of macro code");
    if (!LoadProgramFiles())
        return ExitError;
    const LString line(CodePage::Current().FromUtf8(arguments.Operands[0]));
    return RunHeadless(
        [&line](const Engine::CancelCheck& cancel) { Engine::RunLine(line, cancel); },
        [&line](const MError& error) { ReportLineError(error, line); });
}
