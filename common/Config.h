#pragma once

#include "base/LString.h"

// The program folder (folder of the executable, no trailing `\`) and title.
const LString& ProgramDir();
void SetProgramDir(const LString& folder);
// "Zimra " + VersionText(), for example "Zimra 1.00 beta".
const LString& ProgramTitle();
// major "." minor release, then " alfa" / " beta" for debug / pre-release builds.
const LString& VersionText();

// The configuration store: ZIMRA.cfg in the program folder, held in memory.
// Reads and writes act on memory; only SaveConfig touches the disk.
//
// LoadConfig replaces the whole store by the file (raising EDos when it
// cannot be read, the store then unchanged), remembers LIB, maps drive
// letters through the keys Drive.A .. Drive.Z (absolute native folders),
// adds FilterImages and saves at once when it is absent, and rebuilds the
// file filters when the messages are loaded.
void LoadConfig();
// Writes the store safely; raises EDos when it cannot (the old file stays).
void SaveConfig();

// Absent and empty values read as "". Booleans: the default when empty, else
// true exactly for "yes" in any case; written as Yes/No. Integers: an
// optional "-" and digits only, else the default; long digit runs saturate.
// Writing an empty value deletes the key's line.

LString GetConfig(const LString& name);
LString GetConfigDef(const LString& name, const LString& def);
bool GetConfigBool(const LString& name, bool def);
int GetConfigInt(const LString& name, int def);
void SetConfig(const LString& name, const LString& value);
void SetConfigBool(const LString& name, bool value);
void SetConfigInt(const LString& name, int value);

// The library folder (LIB) as read by the last LoadConfig; a relative value
// is taken relative to the program folder.
const LString& LibraryFolder();

LString GetEditFont();
int GetEditFontSize();
// The tab size ("TabSize") read as the Options dialog reads it (an optional
// sign and the leading digits); outside 1..49 it is the default 4.
int GetTabSize();
// The dialog's check of a typed tab size: the number, or 0 when it is not
// from 1 to 49.
int ValidTabSize(const LString& text);
void SetEditFont(const LString& name);
void SetEditFontSize(int size);
