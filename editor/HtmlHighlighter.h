#pragma once

#include <climits>
#include <vector>

namespace editor {

// The attribute byte of a character in the HTML editor.
namespace html {
// Bits 0-3: the kind of element the character belongs to.
constexpr unsigned char ClassMask = 0x0F;
constexpr unsigned char TextClass = 0;
constexpr unsigned char TagClass = 1;
constexpr unsigned char StringClass = 2; // a double-quoted value inside a tag
constexpr unsigned char CommentClass = 3;
constexpr unsigned char ScriptClass = 4; // a script or PHP block
constexpr unsigned char Reserved = 0x10;
// Spelling: the word was checked; the word is not in the vocabulary.
constexpr unsigned char Verified = 0x20;
constexpr unsigned char Misspelt = 0x40;
// The first character of an element.
constexpr unsigned char ElementStart = 0x80;
// The bits the highlighter writes; the spelling checker owns the others.
constexpr unsigned char HighlightBits = 0x8F;

inline unsigned char ClassOf(unsigned char attr) {
    return attr & ClassMask;
}
} // namespace html

// Reads the elements of an HTML text one after the other: runs of text,
// tags (with their quoted values), comments, and script or PHP blocks.
//
// A search for the end of a comment, a PHP block or a script that fails
// fails from every later position too, so the scanner remembers where one
// failed; a text full of unclosed comments is read in linear time. The
// scanner is for one text: make a new one after the text changes.
class HtmlScanner {
public:
    enum class Kind { Text, Comment, Script, Tag, UnfinishedTag };
    struct Element {
        int end = 0;
        Kind kind = Kind::Text;
    };

    HtmlScanner(const char* text, int length) : FText(text), FLength(length) {}

    // The element that starts at `pos` (0 <= pos < length).
    Element Measure(int pos);
    // The class bytes of an element measured at `pos`, first byte with the
    // element-start bit, into out[0 .. element.end - pos).
    void Classes(int pos, const Element& element, unsigned char* out) const;

private:
    bool Matches(int pos, const char* word, int length) const;
    bool MatchesNoCase(int pos, const char* word, int length) const;
    int SkipBlank(int pos) const;
    int Find(const char* what, int from) const;
    // Find, remembering in `missingFrom` the earliest start that found
    // nothing: a search from there or later fails at once.
    int FindRemembering(const char* what, int from, int& missingFrom) const;
    // The ">" of the closing script tag for an opening one whose name ends
    // before `from`, or -1.
    int FindScriptEnd(int from);
    Element MeasureTag(int pos) const;

    const char* FText;
    int FLength;
    int FNoCommentEndFrom = INT_MAX;
    int FNoPhpEndFrom = INT_MAX;
    int FNoScriptEndFrom = INT_MAX;
};

// The element holding `pos` in the attributes: its start (the nearest
// element start at or before pos) and length. A position at or past the end
// counts as the last character.
void HtmlBlockAt(const unsigned char* attr, int length, int pos, int& start, int& blockLength);
// The start alone, without looking for the element's end.
int HtmlElementStart(const unsigned char* attr, int length, int pos);

// Colours a whole text: every attribute byte is written, the spelling bits
// cleared.
void BuildHtmlAttributes(const char* text, int length, unsigned char* attr);

// What an incremental update did.
struct HtmlUpdate {
    // The edit may have changed elements anywhere (an end of a comment, a
    // PHP block or a script appeared or was touched): nothing was written,
    // the caller rebuilds everything.
    bool needsFullBuild = false;
    // Attributes changed beyond the edited characters.
    bool changed = false;
    // Elements read again.
    int elementsScanned = 0;
};

// Brings the attributes up to date after an edit of the text: `count`
// characters inserted or replaced at `pos` (0 for a deletion at pos). The
// attributes before the edit were those of the old text (the edited
// characters' own bytes may be anything). Elements are read again from the
// element before the edit and the work stops at the first element beyond
// the edit that equals the old one. Only the highlighter's bits are
// written. `scratch` is working memory kept by the caller.
HtmlUpdate UpdateHtmlAttributes(const char* text, int length, unsigned char* attr, int pos,
                                int count, std::vector<unsigned char>& scratch);

} // namespace editor
