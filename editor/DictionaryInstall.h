#pragma once

#include "base/LString.h"

#include <functional>

// Installing a spelling dictionary: a dictionary installer is a program
// that leaves a new vocabulary as Voc.tmp in the program folder. The program
// "ZIMRAVoc.dat" in the program folder is taken when it is there, else the
// one the user picks. The user confirms running it (its native path is
// named, also when it was found by itself); a file that is neither an ELF
// program nor a script with "#!" is refused. It is started by its full path,
// without a shell, with the program folder as its working folder, and
// awaited while `keepAlive` runs. With an old Voc.dat the user chooses to
// merge (Yes), to keep the new one alone (No) or to stop (Cancel). The old
// Voc.dat becomes Voc.bak before Voc.tmp becomes Voc.dat, and comes back
// when that fails.
//
// `pickFile` asks for the installer (empty: cancelled). Messages: 77 (no
// Voc.tmp appeared), 78 (merge?), 79 (installed), 81 (stopped), DictRun
// (confirm), DictNotProgram (refused). Returns true when a new Voc.dat was
// installed; failures of the file operations raise EDos.
bool InstallDictionary(const std::function<LString()>& pickFile,
                       const std::function<void()>& keepAlive);

// Voc.dat merged into Voc.tmp: the sorted lines of both without duplicates,
// the "chars" line holding Voc.tmp's letters followed by Voc.dat's.
LString MergeVocabularies(const LString& installed, const LString& fresh);
