#pragma once

#include "base/LString.h"

#include <vector>

// An ordered list of text lines of the form name=value, the in-memory image
// of ZIMRA.cfg and of a message file. Names compare without regard to case;
// the first line with a name wins; lines without "=" are kept but never match.
class LineStore {
public:
    // Splits `text` into lines; CR LF, a lone LF and a lone CR each end one.
    void SetText(const LString& text);
    // The lines joined with CR LF, each line ended by one.
    LString Text() const;
    const std::vector<LString>& Lines() const { return FLines; }
    void Clear() {
        FLines.clear();
        FSorted = false;
    }

    // The value of the first line with this name; empty when absent.
    LString Get(const LString& name) const;
    // A non-empty value replaces the first line with the name (spelled as
    // given) or is appended; an empty value deletes that line. CR and LF in
    // the name or value are stored as "?", so a line stays one line.
    void Set(const LString& name, const LString& value);

    // Sorts the lines by their text, case-insensitively, for fast lookups
    // (the message store). After this, Set is not allowed.
    void SortByText();

private:
    int FindLine(const LString& name) const;

    std::vector<LString> FLines;
    bool FSorted = false;
};
