#pragma once

#include "base/LString.h"

#include <vector>

// The contents of a .zmp file: entry lines and settings. The text is bytes
// of the program's code page; lines end with CR, LF or CR LF when read and
// with CR LF when written.
struct ProjectFileData {
    std::vector<LString> entries;
    LString destination;                // *DST
    LString library;                    // *Library
    int saveStyle = 0;                  // *SaveStyle
    std::vector<LString> ftpRecords;    // *FTP0, *FTP1, ... (opaque)
    std::vector<LString> otherSettings; // "*name=value" lines we do not know, kept as they stand
};

// Lines of the form "*name=value" are settings wherever they stand (names
// compare without regard to case; the first of a name counts), every other
// non-empty line is an entry. FTP records are read from 0 up to the first
// missing or empty number. An entry line holding byte 0 raises an Exception
// naming `fileName` and the line's number: no file name can hold that byte.
ProjectFileData ParseProjectText(const LString& text, const LString& fileName = LString());

// Entries first, then *DST and *Library when not empty, *SaveStyle, the FTP
// records numbered from 0 (up to the first empty one), the other settings.
LString FormatProjectText(const ProjectFileData& data);
