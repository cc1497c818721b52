// zimra run -f FILE.rm [LABEL]: runs a module file from a label, or from its
// start, with the file's folder as the project folder.

#include "app/RunFileCommand.h"

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessRun.h"
#include "app/HeadlessSetup.h"
#include "app/SourceLookup.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/ProjectAccess.h"
#include "platform/FileSystem.h"

#include <string>
#include <string_view>
#include <vector>

int RunModuleFile(const std::string& shown, const std::vector<std::string>& operands) {
    if (shown.empty() || operands.size() > 1)
        return SubCommandUsageError("run", "-f takes a module file and an optional label");
    const LString path = platform::AbsoluteProgramPath(platform::FromNativePath(shown));
    LString module;
    if (!ModuleNameOf(platform::ExtractName(path).View(), module))
        return SubCommandUsageError("run", "-f takes a module file (.rm)");
    if (!LoadProgramFiles())
        return ExitError;
    const LString label =
        operands.size() == 1 ? LString(CodePage::Current().FromUtf8(operands[0])) : LString();
    Engine::NoProjectAccess().SetFolder(platform::ExtractFolder(path));

    const auto run = [&](const Engine::CancelCheck&) {
        // The module label's cancel check is the user interface's break
        // poll, which turns true after SIGINT.
        Engine::ClearModules();
        Engine::CallModuleLabel(module, label);
    };
    const auto report = [&](const MError& error) {
        LString text;
        platform::ReadWholeFile(path, text);
        ReportEngineError(error,
                          MakeSourceLookup(module + ".RM", shown, Engine::SplitLines(text.View())));
    };
    return RunHeadless(run, report);
}
