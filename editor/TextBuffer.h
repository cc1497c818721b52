#pragma once

#include "base/LString.h"

#include <string_view>
#include <vector>

namespace editor {

// Number of LF bytes in [data, data + count).
int CountLineBreaks(const char* data, int count);

// Remembers, for a few positions spread over a text, how many line breaks
// come before them, so that the line of a position is found by counting from
// the nearest mark instead of from the start. Marks move with edits.
class LineIndex {
public:
    void Reset();
    // Line number (0-based) of `pos` in `text`.
    int LineOf(const char* text, int pos);
    // Start of line `line`; the caller checks that the line exists.
    int StartOfLine(const char* text, int length, int line);
    void Inserted(int pos, int count, int lineBreaks);
    void Erased(int pos, int count, int lineBreaks);

    // Counting never runs further than this from a mark before one is added.
    static constexpr int Spacing = 1 << 13;

private:
    struct Mark {
        int pos;
        int line; // line breaks in [0, pos)
    };
    // Index of the last mark at or before `pos` (the first mark is {0, 0}).
    size_t MarkAtOrBefore(int pos) const;

    std::vector<Mark> FMarks{{0, 0}};
};

// The text of an editor: one byte string with LF as its only line break and
// never a CR or NUL in it, and beside it one attribute byte per character.
// Positions are 0-based offsets 0..Length().
class TextBuffer {
public:
    const LString& Text() const { return FText; }
    const LString& Attr() const { return FAttr; }
    // The attribute bytes, for highlighters that write them in place.
    unsigned char* AttrData() { return reinterpret_cast<unsigned char*>(FAttr.MutableData()); }
    const char* Data() const { return FText.c_str(); }
    int Length() const { return FText.Length(); }
    int LineBreaks() const { return FLineBreaks; }
    char At(int pos) const { return FText.Data()[pos]; }

    // Replaces everything; `text` holds no CR and no NUL and has
    // `lineBreaks` LF characters. Every attribute becomes `attr`.
    void Assign(LString text, int lineBreaks, unsigned char attr);
    // Inserts the bytes of `text` up to its first NUL at `pos`, leaving out
    // every CR; the new characters get `attr`. Returns how many went in.
    int Insert(int pos, std::string_view text, unsigned char attr);
    // Removes `count` characters at `pos` and returns them.
    LString Erase(int pos, int count);
    // Stores `ch` (not LF, CR or NUL) over the character at `pos`.
    void Overwrite(int pos, char ch);
    // Sets the attributes of [pos, pos + count).
    void FillAttr(int pos, int count, unsigned char attr);

    // Start of the line that holds `pos`.
    int LineStart(int pos) const;
    // Position after the first LF at or after `pos`, or -1.
    int NextLineStart(int pos) const;
    // Start of the line before the one that holds `pos`, or -1 on the first.
    int PrevLineStart(int pos) const;
    // Characters from `pos` to the next LF or the end of the text.
    int LengthToBreak(int pos) const;
    // 0-based line number of `pos`.
    int LineOf(int pos) const;
    // Start of line `line`, or -1 when the text has no such line.
    int StartOfLine(int line) const;

private:
    LString FText;
    LString FAttr;
    int FLineBreaks = 0;
    mutable LineIndex FIndex;
};

} // namespace editor
