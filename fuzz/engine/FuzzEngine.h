#pragma once

// What the engine fuzz targets share: a quiet user interface, a sandbox
// folder as the project folder outside of which no file may be opened or
// changed (fuzzed code runs O with any path), tables in memory and a module
// with user tags served from memory.

#include "app/HeadlessUi.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemNames.h"
#include "engine/TableStore.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fuzz {

class QuietUi : public HeadlessUi {
public:
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
    LString ConsoleRead(bool, bool& atEnd) override {
        atEnd = true;
        return LString();
    }
    bool PollBreak() override { return false; }
};

// Refuses every path outside the sandbox folder.
class SandboxOps : public platform::FileOps {
public:
    explicit SandboxOps(std::string folder) : FFolder(std::move(folder) + "/") {}

    int Open(const char* path, int flags, mode_t mode) override {
        return Allowed(path) ? FileOps::Open(path, flags, mode) : Refuse();
    }
    int Rename(const char* from, const char* to) override {
        return Allowed(from) && Allowed(to) ? FileOps::Rename(from, to) : Refuse();
    }
    int RenameNoReplace(const char* from, const char* to) override {
        return Allowed(from) && Allowed(to) ? FileOps::RenameNoReplace(from, to) : Refuse();
    }
    int Link(const char* from, const char* to) override {
        return Allowed(from) && Allowed(to) ? FileOps::Link(from, to) : Refuse();
    }
    int Unlink(const char* path) override {
        return Allowed(path) ? FileOps::Unlink(path) : Refuse();
    }
    int Mkdir(const char* path, mode_t mode) override {
        return Allowed(path) ? FileOps::Mkdir(path, mode) : Refuse();
    }
    int Rmdir(const char* path) override { return Allowed(path) ? FileOps::Rmdir(path) : Refuse(); }

private:
    bool Allowed(const std::string& path) const {
        return path.compare(0, FFolder.size(), FFolder) == 0 &&
               path.find("/../") == std::string::npos &&
               (path.size() < 3 || path.compare(path.size() - 3, 3, "/..") != 0);
    }
    static int Refuse() {
        errno = EACCES;
        return -1;
    }
    std::string FFolder;
};

class MemoryTables : public TableStore {
public:
    TVariables& Open(const LString& name) override {
        auto& table = FTables[name.UpperCase().ToStdString()];
        if (!table)
            table = std::make_unique<TVariables>();
        return *table;
    }
    void Drop(const LString& name) override { FTables.erase(name.UpperCase().ToStdString()); }
    void Clear() { FTables.clear(); }

private:
    std::map<std::string, std::unique_ptr<TVariables>> FTables;
};

// Set up once: the sandbox, the user interface, the tables and the module
// "M" (other module names are missing files).
class Harness {
public:
    Harness() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zimra-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        FSandbox = std::filesystem::canonical(pattern).string();
        FOps = std::make_unique<SandboxOps>(FSandbox);
        FScopedOps = std::make_unique<platform::ScopedFileOps>(*FOps);
        const LString folder = platform::FromNativePath(FSandbox);
        platform::SetCurrentFolder(folder);
        Engine::NoProjectAccess().SetFolder(folder);
        SetUi(&FUi);
        // Random code must not start programs ($ZE).
        Engine::AllowProgramStart(false);
        Engine::SetTableStore(&FTables);
        Engine::SetModuleLoader([](const LString& name) -> std::unique_ptr<TCode> {
            if (!EqualNoCase(name.View(), "M"))
                throw EDos(platform::ErrorFileNotFound, name + ".RM");
            static const char* const module = "Q\r\n"
                                              "L: W \"l\" Q 1\r\n"
                                              "R(A,B): Q A_B\r\n"
                                              "&T(X): W \"<t>\",X\r\n"
                                              "&\r\n"
                                              "&U: W 1\r\n"
                                              " D L\r\n"
                                              "& Q\r\n";
            return Engine::BuildModule(name + ".RM", Engine::SplitLines(module));
        });
    }

    // A fresh engine for one input.
    void Reset() {
        Engine::Initialize();
        Engine::ClearModules();
        FTables.Clear();
    }

private:
    std::string FSandbox;
    QuietUi FUi;
    MemoryTables FTables;
    std::unique_ptr<SandboxOps> FOps;
    std::unique_ptr<platform::ScopedFileOps> FScopedOps;
};

} // namespace fuzz
