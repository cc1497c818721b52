// zimra make PROJECT.zmp and zimra build PROJECT.zmp: the whole site of a
// project compiled without a window.

#include "app/Commands.h"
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

namespace {

int Compile(int argc, char** argv, bool make) {
    if (argc != 1 || argv[0][0] == 0 || argv[0][0] == '-')
        return UsageError(make ? "make takes one project file" : "build takes one project file");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();
    Engine::Initialize();
    HeadlessUi ui;
    SetUi(&ui);
    int status = ExitError;
    {
        HeadlessTables tables;
        try {
            SetCurrentProject(std::make_unique<TProject>(platform::FromNativePath(argv[0])));
            status = CompileOpenProject(make);
        } catch (const Exception& error) {
            ReportFailure(error);
        } catch (const std::exception& error) {
            ReportFailure(error);
        }
        if (!tables.SaveAtExit() && status == 0)
            status = ExitError;
        CloseCurrentProject();
    }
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
