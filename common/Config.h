#pragma once

#include "base/LString.h"

#include <string_view>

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
// cannot be read, the store then unchanged); when the program folder cannot
// be written, the user's copy (see SettingsFilePath) is read over it. Then it
// remembers LIB, maps drive letters through the keys Drive.A .. Drive.Z
// (absolute native folders), adds FilterImages and tries to save at once
// when it is absent (reading never depends on that save), and rebuilds the
// file filters when the messages are loaded.
void LoadConfig();
// Writes the store safely to SettingsFilePath("ZIMRA.cfg"); raises EDos when
// it cannot (the old file stays).
void SaveConfig();

// Where the program keeps its settings file `name` (ZIMRA.cfg, Env.sav): the
// program folder, or, when that cannot be written (an installation in a
// read-only or root-owned folder), $XDG_CONFIG_HOME/zimra (by default
// ~/.config/zimra).
LString SettingsFilePath(const LString& name);
// True when the settings are kept in the user's folder instead.
bool SettingsInUserFolder();
// Writes a settings file safely where SettingsFilePath says, creating the
// user's folder when needed; false (last error set) when it cannot.
bool SaveSettingsFile(const LString& name, std::string_view bytes);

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
