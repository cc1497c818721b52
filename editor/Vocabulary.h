#pragma once

#include "base/LString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The spelling vocabulary: the word list of Voc.dat in the program folder,
// and its alphabet (the line "chars=..." names every letter).
//
// Threads. Every function below is for the GUI thread only. The file is read
// by a loader thread that VocReady starts (one at a time); it builds a
// VocabularyData privately and publishes it with one atomic pointer store,
// the letter table inside it, so a reader sees either no vocabulary or a
// complete one. Published lists are never changed: VocAdd publishes a new
// copy. A replaced list is freed by the GUI thread, the only reader, between
// its calls (see Vocabulary.cpp).

// One loaded word list. Words are kept as written (for saving) and
// upper-cased by the code page (for comparing), at the same offsets.
class VocabularyData {
public:
    // Reads the lines of a Voc.dat text (CR LF, LF or CR end a line; empty
    // lines are dropped), sorts them and takes the alphabet from the first
    // line, in sorted order, whose part before "=" is "chars" in any case.
    // Any bytes are accepted: an empty or binary file, or one without an
    // alphabet line, gives a list without letters, in which the spelling
    // checker finds no words, so it marks nothing.
    explicit VocabularyData(std::string_view fileText);
    // A copy of `base` with `word` added in its place.
    VocabularyData(const VocabularyData& base, std::string_view word);

    bool Contains(std::string_view word) const;
    bool IsLetter(unsigned char c) const { return FLetters[c] != 0; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    std::string_view Word(int index) const;
    // The words in sorted order, each followed by CR LF.
    std::string FileText() const;

private:
    struct Entry {
        uint32_t offset;
        uint32_t length;
    };
    std::string_view UpperOf(const Entry& e) const { return {FUpper.data() + e.offset, e.length}; }
    std::string_view TextOf(const Entry& e) const { return {FText.data() + e.offset, e.length}; }
    bool Less(const Entry& a, const Entry& b) const;
    // The first entry not below the upper-cased `key`.
    std::vector<Entry>::const_iterator LowerBound(std::string_view upperKey) const;

    std::string FText;
    std::string FUpper;
    std::vector<Entry> FEntries; // sorted: upper-cased bytes, then bytes as written
    std::array<unsigned char, 256> FLetters{};
};

// Completion of a load, handed to the notifier.
struct VocNotice {
    enum class Kind { Loaded, Failed };
    Kind kind = Kind::Loaded;
    LString message; // Failed: the failure's text (system description and path)
};

// Called on the loader thread after a load that published a list or failed
// (not for a missing file). It must post its work to the GUI thread and
// return at once, never wait for the GUI thread. Null: no notification (the
// headless program). Install before the first VocReady.
using VocNotifier = std::function<void(const VocNotice&)>;
void SetVocNotifier(VocNotifier notifier);

// True when a vocabulary is loaded. Otherwise, unless a load is running,
// starts the loader thread on ProgramDir\Voc.dat (raising EDos when the
// thread cannot be created) and returns false.
bool VocReady();
// A loader thread is running.
bool VocLoading();
// Whether `c` is a letter of the loaded alphabet; false while none is loaded.
bool IsLetter(unsigned char c);
// Binary search, without regard to case; false while none is loaded.
bool VocContains(std::string_view word);
// Adds a word that is not present yet (in any case) and returns true; false
// for an empty word, one holding CR or LF, or one already present. Raises
// Exception when no vocabulary is loaded (so nothing is lost by a later save).
bool VocAdd(std::string_view word);
// Writes the list in sorted order to ProgramDir\Voc.dat with CR LF lines,
// atomically and keeping Voc.dat.bak. Raises EDos when the write fails (the
// old file stays) and Exception when no vocabulary is loaded.
void VocSave();
// Frees the list; the next VocReady loads again. A load running now is
// discarded when it ends.
void VocUnload();
// Number of lines in the loaded list (0 when none).
int VocCount();
// Waits for a running loader thread to end.
void VocJoinLoader();
// Joins the loader, removes the notifier and frees the list; for the end of
// the program, before the notifier's target goes away.
void VocShutdown();

// The text shown when a load fails: the message-file text of VocLoadFailed,
// a line break and the failure's text.
LString VocLoadFailedText(const VocNotice& notice);
