// zimra make PROJECT.zmp and zimra build PROJECT.zmp: the whole site of a
// project compiled without a window.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ConsoleUi.h"
#include "app/ErrorReport.h"
#include "app/HeadlessCompile.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessTables.h"
#include "app/HeadlessUi.h"
#include "engine/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "project/CurrentProject.h"
#include "project/Project.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Common body of both commands, which differ only in the name used for arguments and usage errors
// and in the `make` flag passed on.
int Compile(int argc, char** argv, bool make) {
    const char* name = make ? "make" : "build";
    CommandArguments arguments;
    // A value here means the command is already finished, and it is the exit status to return.
    if (const std::optional<int> exit = ReadArguments(name, argc, argv, arguments))
        return *exit;
    if (arguments.Operands.size() != 1 || arguments.Operands[0].empty())
        return SubCommandUsageError(name, "takes one project file");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();
    Engine::Initialize();
    ConsoleUi ui;
    SetUi(&ui);
    // Starts as an error, so the handlers below need only report; a completed call to
    // CompileOpenProject overwrites it.
    int status = ExitError;
    {
        // Lives in an inner block so that it is destroyed, with any last save, while `ui` is still
        // installed to show a failed save.
        HeadlessTables tables;
        try {
            SetCurrentProject(
                std::make_unique<TProject>(platform::FromNativePath(arguments.Operands[0])));
            status = CompileOpenProject(make);
        } catch (const Exception& error) {
            ReportFailure(error);
        } catch (const std::exception& error) {
            ReportFailure(error);
        }
        // A failed save turns success into an error but leaves an earlier error or interrupted
        // status as it is.
        if (!tables.SaveAtExit() && status == 0)
            status = ExitError;
        // Closed inside the block, before the table store is detached.
        CloseCurrentProject();
    }
    // `ui` is a local object, so it is withdrawn before the function returns and its address
    // becomes invalid.
    SetUi(nullptr);
    return status;
}

} // namespace

int MakeCommand(int argc, char** argv) {
    return Compile(argc, argv, true);
}

int BuildCommand(int argc, char** argv) {
    return Compile(argc, argv, false);
}
