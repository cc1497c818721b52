#pragma once

#include "engine/LString.h"

// The program folder (folder of the executable, no trailing `\`) and title.
const LString& ProgramDir();
void SetProgramDir(const LString& folder);
// "Zimra " + VersionText(), for example "Zimra 1.00 beta".
const LString& ProgramTitle();
// major "." minor release, then " alfa" / " beta" for debug / pre-release builds.
const LString& VersionText();

// The configuration store: ZIMRA.cfg in the program folder, held in memory.
// Reads and writes act on memory; only SaveConfig touches the disk.
void LoadConfig(); // raises EDos when ZIMRA.cfg cannot be read
void SaveConfig(); // raises EDos when it cannot be written (the old file stays)

LString GetConfig(const LString& name);
LString GetConfigDef(const LString& name, const LString& def);
bool GetConfigBool(const LString& name, bool def);
int GetConfigInt(const LString& name, int def);
void SetConfig(const LString& name, const LString& value);
void SetConfigBool(const LString& name, bool value);
void SetConfigInt(const LString& name, int value);

// The library folder (LIB) as read by the last LoadConfig.
const LString& LibraryFolder();

LString GetEditFont();
int GetEditFontSize();
void SetEditFont(const LString& name);
void SetEditFontSize(int size);
