#pragma once

#include "base/LString.h"

#include <string_view>
#include <vector>

namespace platform {
class SaveQueue;
}

// Writing the files of the compiled site. Every write is safe: the bytes go
// to a temporary file that replaces the output only when it is complete, so
// a failed write leaves the old output (or none), never a truncated one.

// The line end of a save style: 1 LF, 2 CR, anything else CR LF.
std::string_view LineEndOf(int saveStyle);

// The bytes of a text output: the lines joined with the line end of the
// save style, none after the last line. An HTML output is then recoded into
// the character set it declares (Charset.h).
LString OutputBytes(const std::vector<LString>& lines, int saveStyle, bool html);

// True when the file `path` reads as the same lines as `bytes` (CR LF, LF
// and CR all end a line, so line ends do not count); false when the file
// cannot be read.
bool FileHoldsSameLines(const LString& path, std::string_view bytes);

// Creates the folder of the output file `path` and every missing folder
// above it (the destination folder and the sub-folders of the output name).
// Raises EDos naming the folder.
void CreateOutputFolders(const LString& path);

// Writes `bytes` as the output file `path` through `saves`, replacing it.
// Raises EDos naming the path when the write fails (or naming an earlier
// output whose save failed meanwhile).
void WriteOutputFile(platform::SaveQueue& saves, const LString& path, std::string_view bytes);

// Copies the source byte for byte to the output file `path` through `saves`,
// replacing it; the copy keeps the source's last-write time. Raises EDos
// naming the file that failed.
void CopyOutputFile(platform::SaveQueue& saves, const LString& source, const LString& path);

// Waits until every output is saved. Raises EDos naming one that failed.
void FinishOutputFiles(platform::SaveQueue& saves);
