#pragma once

#include "common/Config.h"
#include "common/Messages.h"
#include "tests/support/ScratchFolder.h"

#include <string>

// A scratch program folder with its own ZIMRA.cfg and message file; the
// program folder and the stores are set back when it goes away.
class ProgramFolder {
public:
    ProgramFolder() : FSaved(ProgramDir()) { SetProgramDir(folder.ProgramPath()); }
    ~ProgramFolder() {
        SetProgramDir(FSaved);
        UnloadMessages();
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    void WriteConfig(const std::string& bytes) { folder.Write("ZIMRA.cfg", bytes); }
    std::string ReadConfig() const { return folder.Read("ZIMRA.cfg"); }
    // Writes the message file and loads it.
    void LoadMessageFile(const std::string& bytes, const std::string& name = "test.mes") {
        folder.Write(name, bytes);
        LoadMessages(ProgramDir() + "\\" + LString(name));
    }

    ScratchFolder folder;

private:
    LString FSaved;
};
