/*
 * Turns file bytes into LF-only text and encodes such text again with a chosen line end.
 * NormaliseLoadedText also tallies the line ends it meets, and PredominantStyle picks a save style
 * from that tally. The round trip is not exact: NUL bytes come back as spaces, and mixed line ends
 * come back as one style.
 */
#include "editor/TextFileFormat.h"

#include "editor/TextBuffer.h"

namespace editor {

int NormaliseLoadedText(LString& bytes, LineEndCounts* counts) {
    LineEndCounts seen;
    char* data = bytes.MutableData();
    const int length = bytes.Length();
    int out = 0;
    int breaks = 0;
    for (int i = 0; i < length; ++i) {
        const char ch = data[i];
        if (ch == '\r' || ch == '\n') {
            // Pairs are taken from the left: LF CR LF is one LF CR and one lone LF, so two breaks.
            const char pair = ch == '\r' ? '\n' : '\r';
            if (i + 1 < length && data[i + 1] == pair) {
                ++i;
                ++(ch == '\r' ? seen.crLf : seen.lfCr);
            } else {
                ++(ch == '\r' ? seen.cr : seen.lf);
            }
            // Writing in place destroys nothing unread: each step reads at least one byte and
            // writes exactly one, so out never passes i.
            data[out++] = '\n';
            ++breaks;
        } else {
            data[out++] = ch == 0 ? ' ' : ch;
        }
    }
    bytes.SetLength(out);
    if (counts)
        *counts = seen;
    return breaks;
}

std::optional<TSaveStyle> PredominantStyle(const LineEndCounts& counts) {
    // LF CR is read as a break but no style writes it; it counts for none.
    if (counts.crLf == 0 && counts.lf == 0 && counts.cr == 0)
        return std::nullopt;
    // Ties go to CR LF first, then to LF.
    if (counts.crLf >= counts.lf && counts.crLf >= counts.cr)
        return ssPC;
    return counts.lf >= counts.cr ? ssUnix : ssMacintosh;
}

TSaveStyle SaveStyleFromNumber(int number) {
    switch (number) {
    case 1:
        return ssUnix;
    case 2:
        return ssMacintosh;
    default:
        return ssPC;
    }
}

std::string EncodeText(const LString& text, TSaveStyle style, const LString& charTable) {
    const std::string_view lineEnd = style == ssPC ? "\r\n" : style == ssUnix ? "\n" : "\r";
    const bool translate = charTable.Length() == 256;
    const int length = text.Length();
    const char* data = text.Data();
    std::string bytes;
    // Reserves the final size, as each break adds lineEnd.size() - 1 bytes beyond its LF.
    bytes.reserve(static_cast<size_t>(length) +
                  static_cast<size_t>(CountLineBreaks(data, length)) * (lineEnd.size() - 1));
    for (int i = 0; i < length; ++i) {
        const char ch = data[i];
        if (ch == '\n') {
            bytes += lineEnd;
        } else if (translate) {
            // Line ends bypass the table. The cast keeps bytes above 127 from becoming negative
            // indexes.
            const char mapped = charTable.Data()[static_cast<unsigned char>(ch)];
            bytes += mapped ? mapped : ch;
        } else {
            bytes += ch;
        }
    }
    return bytes;
}

} // namespace editor
