#pragma once

#include "base/LString.h"

#include <optional>
#include <string>

namespace editor {

// Line ends written by SaveToFile.
enum TSaveStyle {
    ssPC,       // CR LF
    ssUnix,     // LF
    ssMacintosh // CR
};

// The line ends a file was found to hold while it was normalised.
struct LineEndCounts {
    int crLf = 0;
    int lf = 0; // lone LF
    int cr = 0; // lone CR
    int lfCr = 0;
};

// Normalises bytes read from a file in place: NUL becomes a space; CR LF,
// LF CR, a lone CR and a lone LF each become one LF; every other byte is
// kept. Returns the number of line breaks; `counts`, when given, receives
// which line ends were seen.
int NormaliseLoadedText(LString& bytes, LineEndCounts* counts = nullptr);

// The style most of the file's line ends had; none for a file without any.
std::optional<TSaveStyle> PredominantStyle(const LineEndCounts& counts);

// The configuration's SaveStyle number: 1 LF, 2 CR, anything else CR LF.
TSaveStyle SaveStyleFromNumber(int number);

// The file bytes for `text` (LF breaks): each LF becomes the style's line
// end, and when `charTable` holds 256 bytes each byte b becomes entry b
// unless that entry is 0.
std::string EncodeText(const LString& text, TSaveStyle style, const LString& charTable);

} // namespace editor
