#pragma once

#include <string_view>

namespace editor {

// Where the spelling checker looks words up and which characters are
// letters.
class SpellingDictionary {
public:
    virtual ~SpellingDictionary() = default;
    // Whether words can be looked up now; asking may start loading them.
    virtual bool Ready() = 0;
    virtual bool IsLetter(unsigned char c) const = 0;
    // Without regard to letter case.
    virtual bool Contains(std::string_view word) const = 0;
};

// The program's vocabulary (Voc.dat, loaded in the background on first use).
SpellingDictionary& ProgramVocabulary();

// The spelling marks live in the attribute bytes of the HTML editor
// (html::Verified, html::Misspelt); a word is a maximal run of letters.

// Makes an edit of `count` characters at `pos` unverified, with the words
// that touch it: from the start of the word ending at pos to the end of the
// word starting at pos + count. Nothing beyond them changes.
void MarkWordsUnverified(const char* text, int length, unsigned char* attr, int pos, int count,
                         const SpellingDictionary& dictionary);

// Checks every unverified character in [from, to): runs of non-letters
// become verified and unmarked, words are looked up whole (also where they
// reach beyond the range) and marked when not found. Returns whether a
// misspelt mark changed.
bool CheckSpelling(const char* text, int length, unsigned char* attr, int from, int to,
                   const SpellingDictionary& dictionary);

// Whether some character still lacks the verified bit.
bool AnyUnverified(const unsigned char* attr, int length);

} // namespace editor
