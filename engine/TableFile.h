#pragma once

#include "engine/GArray.h"

#include <string>
#include <string_view>

// The table file format: the magic "^zrk" and a 0 byte, a 32-bit
// little-endian format word 0, then one record per entry in key order until
// the end of the file. A record is the key and then the value, each a 16-bit
// little-endian length followed by that many bytes.
namespace TableFile {

inline constexpr std::string_view Magic{"^zrk\0", 5};
constexpr int HeaderSize = 9;

// Fills `table` with the records of `bytes`. Gives 0 when the whole text was
// read, else the engine error of the first fault: 8 for a wrong magic, a
// truncated header, a lone length byte or a value cut short; 9 for a format
// word other than 0; 6 for a key cut short. Records before the fault are
// kept in the table.
int Parse(std::string_view bytes, GArray& table);

// The file's bytes for the entries of `table`. False when a key or value is
// too long for its 16-bit length.
bool Format(const GArray& table, std::string& bytes);

// Loads the file of `table` from its folder, which becomes the current
// folder. A missing file leaves the table empty. Raises MError without
// location: 6 when the folder cannot be made current or the file cannot be
// opened or read (or a key is cut short), 8 and 9 as Parse.
void Load(GArray& table);

// Writes the file of a modified table into its folder, which becomes the
// current folder, safely: the name holds the old file or the new one at any
// moment, and the old file is kept as file name + ".bak". False with the
// last error set when that fails; the table then stays modified.
//
// Saves of one file by several processes take turns (platform::ReplaceLock).
// When another process saved the file since this table was loaded or last
// saved, the table's own changes are applied onto that file's content, which
// is written and becomes the table's content. A file that cannot be read
// then, or that is damaged (last error 13), is left as it is.
bool Save(GArray& table);

} // namespace TableFile
