/*
 * Keeps the Verified and Misspelt bits of each character up to date while text is edited and
 * checked. After an edit, MarkWordsUnverified clears both bits over the words it touched;
 * CheckSpelling later finds characters without Verified, looks their words up and sets the bits
 * again; AnyUnverified tells whether such work is left. The attribute array must run parallel to
 * the text, one byte per character, and its other bits are preserved.
 */
#include "editor/SpellMarks.h"

#include "editor/HtmlHighlighter.h"
#include "editor/Vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace editor {

namespace {

using html::Misspelt;
using html::Verified;

class SharedVocabulary : public SpellingDictionary {
public:
    bool Ready() override { return VocReady(); }
    // The :: is needed: a plain IsLetter would name this member and call itself.
    bool IsLetter(unsigned char c) const override { return ::IsLetter(c); }
    bool Contains(std::string_view word) const override { return VocContains(word); }
};

// The dictionary's letters as a table, asked once per call.
struct Letters {
    explicit Letters(const SpellingDictionary& dictionary) {
        for (int c = 0; c < 256; ++c)
            table[c] = dictionary.IsLetter(static_cast<unsigned char>(c));
    }
    bool operator()(char c) const { return table[static_cast<unsigned char>(c)]; }
    bool table[256];
};

} // namespace

SpellingDictionary& ProgramVocabulary() {
    // Built on the first call and shared by all later ones.
    static SharedVocabulary vocabulary;
    return vocabulary;
}

void MarkWordsUnverified(const char* text, int length, unsigned char* attr, int pos, int count,
                         const SpellingDictionary& dictionary) {
    if (length <= 0)
        return;
    // A deletion at the end still changes the last word.
    pos = std::clamp(pos, 0, length - 1);
    const Letters isLetter(dictionary);
    const auto letter = [&](int i) { return isLetter(text[i]); };
    // The changed characters and the words that touch them: the edit can
    // change only those, so the scan never runs beyond them.
    int from = pos;
    // Deleting the space in "ab cd" leaves "abcd" with pos 2 and count 0; walking both ways clears
    // all four characters, since the joined word is a new one.
    while (from > 0 && letter(from - 1))
        --from;
    int to = std::min(pos + std::max(count, 0), length);
    while (to < length && letter(to))
        ++to;
    constexpr unsigned char keep = static_cast<unsigned char>(~(Verified | Misspelt));
    for (int i = from; i < to; ++i)
        attr[i] &= keep;
}

bool CheckSpelling(const char* text, int length, unsigned char* attr, int from, int to,
                   const SpellingDictionary& dictionary) {
    const Letters isLetter(dictionary);
    const auto letter = [&](int i) { return isLetter(text[i]); };
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    bool changed = false;
    int i = from;
    for (;;) {
        while (i < to && (attr[i] & Verified))
            ++i;
        if (i >= to)
            break;
        // A word is checked whole, also when only its end lacks the bit.
        while (i > 0 && letter(i) && letter(i - 1))
            --i;
        for (; i < to && !letter(i); ++i) {
            changed |= (attr[i] & Misspelt) != 0;
            attr[i] = static_cast<unsigned char>((attr[i] & ~Misspelt) | Verified);
        }
        if (i >= to)
            break;
        // The word may run past `to`, and it is looked up even if its bits are already set, as
        // when only the comma before it was unverified.
        int end = i;
        while (end < length && letter(end))
            ++end;
        const bool found =
            dictionary.Contains(std::string_view(text + i, static_cast<size_t>(end - i)));
        for (; i < end; ++i) {
            const unsigned char marked = static_cast<unsigned char>(
                (attr[i] & ~Misspelt) | (found ? 0 : Misspelt) | Verified);
            // Only a flipped Misspelt bit counts as a change; gaining Verified alone is not
            // reported.
            changed |= (marked & Misspelt) != (attr[i] & Misspelt);
            attr[i] = marked;
        }
    }
    return changed;
}

bool AnyUnverified(const unsigned char* attr, int length) {
    // Has 0x20 in each byte and must agree with html::Verified, which the loop over the last few
    // bytes tests directly.
    constexpr uint64_t verifiedBits = 0x2020202020202020ULL;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        // Copied with memcpy because attr need not be aligned for an eight-byte read.
        std::memcpy(&word, attr + i, 8);
        if ((word & verifiedBits) != verifiedBits)
            return true;
    }
    for (; i < length; ++i)
        if (!(attr[i] & Verified))
            return true;
    return false;
}

} // namespace editor
