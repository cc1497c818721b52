#pragma once

#include "engine/ProjectAccess.h"

// What the engine asks of the project, answered from the open project
// (CurrentProject) and the compile running (CurrentSource). While no project
// is open the engine's NoProject answers, so the single-file commands keep
// their own settings.
class EngineProjectAccess : public ProjectAccess {
public:
    LString Folder() override;
    LString DestFolder() override;
    int EntryCount() override;
    LString EntryLine(int index) override;
    LString OutputName(const LString& sourcePath) override;
    LString CurrentSource() override;
    int SaveStyle() override;
};

// Installs the program's one EngineProjectAccess as the engine's project
// access (Engine::SetProjectAccess).
void InstallEngineProjectAccess();
