// zimra serve PROJECT.zmp [--port N]: the project's site served on the
// loopback address, made again whenever one of its files changes.

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ConsoleUi.h"
#include "app/ErrorReport.h"
#include "app/HeadlessCompile.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessTables.h"
#include "app/HeadlessUi.h"
#include "common/Config.h"
#include "engine/Engine.h"
#include "platform/FileSystem.h"
#include "platform/FileWatch.h"
#include "platform/Interrupt.h"
#include "preview/PreviewServer.h"
#include "project/CurrentProject.h"
#include "project/Project.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// Takes digits only, and at most five, so strtoul cannot overflow. 70000 passes the length test
// and fails the range test; 0 is accepted. On false the port keeps its value.
bool ReadPort(const std::string& text, unsigned short& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

// Only the text is lowered, and only its ASCII letters, so the tail must be given in lower case:
// "MAIN.RM" ends with ".rm".
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    if (text.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = text[text.size() - t.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != t[i])
            return false;
    }
    return true;
}

// A module, a table or the project file changes what every page may hold:
// the whole site is built again. Other files are made.
bool NeedsBuild(const std::vector<std::string>& changed) {
    // One such file is enough, whatever else changed with it.
    for (const std::string& path : changed)
        if (EndsWith(path, ".rm") || EndsWith(path, ".^") || EndsWith(path, ".zmp"))
            return true;
    return false;
}

// The project's entries by the native paths of their sources.
std::map<std::string, LString> EntriesByPath(const TProject& project) {
    // Native paths are the keys because the file watch reports its changes in that form.
    std::map<std::string, LString> entries;
    for (int i = 0; i < project.EntryCount(); ++i) {
        const LString entry = project.EntryPath(i);
        if (entry.IsEmpty())
            continue;
        LString path;
        // An entry marked with '%' lies in the library folder: the mark is cut off and the rest
        // appended. Other entries are absolute or relative to the project folder.
        if (entry[1] == '%')
            path = LibraryFolder() + "\\" + LString(entry.View().substr(1));
        else if (platform::IsAbsoluteProgramPath(entry))
            path = entry;
        else
            path = project.GetFolder() + "\\" + entry;
        const std::string native = platform::NativePath(path);
        // Paths without a native form are left out; if two entries share a source, the later one
        // stays.
        if (!native.empty())
            entries[native] = entry;
    }
    return entries;
}

// The entries of the changed files; false when a file is no entry.
bool ChangedEntries(const std::vector<std::string>& changed,
                    const std::map<std::string, LString>& entries, std::vector<LString>& found) {
    // Stops at the first file that is no entry. The list may be partly filled then, so it must not
    // be used after false.
    for (const std::string& path : changed) {
        const auto entry = entries.find(path);
        if (entry == entries.end())
            return false;
        found.push_back(entry->second);
    }
    return true;
}

int Serve(const CommandArguments& arguments, unsigned short port, HeadlessTables& tables) {
    const LString projectFile = platform::FromNativePath(arguments.Operands[0]);
    SetCurrentProject(std::make_unique<TProject>(projectFile));
    const TProject* project = &Project::Current();
    const std::string destination = platform::NativePath(project->GetDestFolder());
    std::map<std::string, LString> entries = EntriesByPath(*project);
    std::string failure;
    // The site is made once before the server starts, so that there are pages to serve; an
    // interrupt during this run ends the command.
    int status = CompileOpenProject(true, &failure);
    tables.SaveAfterRun();
    if (platform::InterruptPending())
        return ExitInterrupted();
    if (status == ExitSuccess)
        failure.clear();

    platform::FileWatch watch;
    // The make writes its output there. Without this, each run would count as a change and start
    // the next one.
    watch.Skip(destination);
    // Serving needs the project folder watched, so a failure here ends the command; the library
    // folder is optional.
    if (!watch.WatchTree(platform::NativePath(project->GetFolder())))
        throw Exception(LString("cannot watch ") + project->GetFolder());
    if (!LibraryFolder().IsEmpty())
        watch.WatchTree(platform::NativePath(LibraryFolder()));

    preview::PreviewServer server(destination, port);
    server.SiteChanged(failure);
    std::printf("Serving http://127.0.0.1:%u/ (Ctrl+C stops)\n", server.Port());
    // Output to a pipe or file is buffered, and the loop below would hold the address back until
    // the end.
    std::fflush(stdout);
    while (!platform::InterruptPending()) {
        const std::vector<std::string> changed = watch.Wait(250);
        // An empty list leads back to the loop's test, which is how an interrupt is noticed while
        // nothing changes.
        if (changed.empty())
            continue;
        failure.clear();
        std::vector<LString> only;
        if (NeedsBuild(changed)) {
            // The project file may have changed: read it again.
            CloseCurrentProject();
            SetCurrentProject(std::make_unique<TProject>(projectFile));
            // The old project is gone after the close, so both the pointer and the entry map have
            // to be taken anew.
            project = &Project::Current();
            entries = EntriesByPath(*project);
            status = CompileOpenProject(false, &failure);
        } else if (ChangedEntries(changed, entries, only)) {
            // Only the changed entries are made. If one changed file is no entry, the list is not
            // passed and the make is run for the project without it.
            status = CompileOpenProject(true, &failure, &only);
        } else {
            status = CompileOpenProject(true, &failure);
        }
        tables.SaveAfterRun();
        // What the run itself wrote is no change of the sources.
        watch.Drain();
        // An empty text tells the server that the site is good, so a run that failed without a
        // message needs one of its own.
        if (status == ExitSuccess)
            failure.clear();
        else if (failure.empty())
            failure = "zimra: the make stopped";
        server.SiteChanged(failure);
    }
    return ExitInterrupted();
}

} // namespace

int ServeCommand(int argc, char** argv) {
    CommandArguments arguments;
    if (const std::optional<int> exit = ReadArguments("serve", argc, argv, arguments))
        return *exit;
    if (arguments.Operands.size() != 1 || arguments.Operands[0].empty())
        return SubCommandUsageError("serve", "takes one project file");
    // Stays in force when --port is not given.
    unsigned short port = 8000;
    if (const std::string* value = arguments.Value("--port"))
        if (!ReadPort(*value, port))
            return SubCommandUsageError("serve", "--port takes a number from 0 to 65535");
    if (!LoadProgramFiles())
        return ExitError;
    platform::InstallInterruptHandler();
    Engine::Initialize();
    ConsoleUi ui;
    SetUi(&ui);
    int status = ExitError;
    {
        // The inner block destroys the tables while the user interface is still registered.
        HeadlessTables tables;
        try {
            // Exceptions become a status here, so the tables are saved and the project closed
            // after a failure too.
            status = Serve(arguments, port, tables);
        } catch (const Exception& error) {
            ReportFailure(error);
            status = ExitError;
        } catch (const std::exception& error) {
            ReportFailure(error);
            status = ExitError;
        }
        // A failed save turns success into an error but leaves other codes, such as the one for an
        // interrupt, as they are.
        if (!tables.SaveAtExit() && status == ExitSuccess)
            status = ExitError;
        CloseCurrentProject();
    }
    SetUi(nullptr);
    return status;
}
