/*
 * Times loading, parsing, searching and extending the word list in Voc.dat. ShippedText reads the
 * file beside the executable once, and every benchmark draws on that text, directly or through the
 * lines ShippedWords cuts from it. The loading benchmark goes through the program-wide vocabulary
 * and its loader thread: HundredThousandWords first writes a smaller Voc.dat and makes its folder
 * the program folder. The other benchmarks build VocabularyData objects of their own, so they need
 * neither the thread nor that folder.
 */
#include "editor/Vocabulary.h"

#include "common/Config.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The vocabulary the build ships (bin/Voc.dat beside this program).
const std::string& ShippedText() {
    static const std::string text = [] {
        LString bytes;
        // Uses the folder of the executable and not the program folder, because
        // HundredThousandWords redirects the latter.
        const LString path = platform::ExecutableFolder() + "\\Voc.dat";
        if (!platform::ReadWholeFile(path, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(1);
        }
        return bytes.ToStdString();
    }();
    return text;
}

std::vector<std::string> ShippedWords() {
    std::vector<std::string> words;
    const std::string& text = ShippedText();
    // Every line, the last included, must end with CR LF, since end + 2 counts on a line end
    // having been found.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        words.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return words;
}

// A 100,000-word Voc.dat (every other shipped word and the alphabet line) in
// a temporary program folder, sorted or in a scrambled order.
class HundredThousandWords {
public:
    explicit HundredThousandWords(bool scrambled) {
        FFolder = (std::filesystem::temp_directory_path() / "zimra-voc-bench").string();
        std::filesystem::create_directories(FFolder);
        std::string text;
        int count = 0;
        std::vector<std::string> words = ShippedWords();
        // Swaps every seventh word with its mirror image from the end: of 1000 words, number 7
        // changes places with number 992. No random numbers are involved, so each run loads the
        // same order.
        if (scrambled)
            for (size_t i = 0; i + 7 < words.size(); i += 7)
                std::swap(words[i], words[words.size() - 1 - i]);
        for (size_t i = 0; i < words.size(); ++i) {
            const bool alphabet = words[i].rfind("chars=", 0) == 0;
            // The alphabet line is kept wherever it stands and does not count as a word. That is
            // why the loop goes on after 100000 words: scrambling may have moved the line towards
            // the end.
            if (alphabet || (i % 2 == 0 && count < 100000)) {
                text += words[i] + "\r\n";
                count += !alphabet;
            }
        }
        FBytes = text.size();
        platform::WriteFileAtomic(platform::FromNativePath(FFolder + "/Voc.dat"), text);
        SetProgramDir(platform::FromNativePath(FFolder));
    }
    ~HundredThousandWords() {
        std::error_code ec;
        std::filesystem::remove_all(FFolder, ec);
    }
    size_t Bytes() const { return FBytes; }

private:
    std::string FFolder;
    size_t FBytes = 0;
};

void BM_VocLoadOnTheLoaderThread(benchmark::State& state) {
    HundredThousandWords file(state.range(0) != 0);
    for (auto _ : state) {
        // Unloading first forces a real load each time. The first VocReady sets the loader going,
        // the join waits for it, and the second call sees the result. The expected 100001 is the
        // 100000 words plus the alphabet line.
        VocUnload();
        VocReady();
        VocJoinLoader();
        if (!VocReady() || VocCount() != 100001)
            state.SkipWithError("vocabulary not loaded");
    }
    state.counters["words"] = VocCount();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.Bytes()));
    // Ends the vocabulary's work before the destructor of file removes the folder it was loaded
    // from.
    VocShutdown();
}
// Measured in real time, because the CPU time of the benchmark's own thread would leave out the
// work of the loader thread.
BENCHMARK(BM_VocLoadOnTheLoaderThread)
    ->ArgName("scrambled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VocabularyParseShipped(benchmark::State& state) {
    const std::string& text = ShippedText();
    for (auto _ : state) {
        const VocabularyData list(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["words"] = VocabularyData(text).Count();
}
BENCHMARK(BM_VocabularyParseShipped)->Unit(benchmark::kMillisecond);

// Lookups in the shipped list: half of the words present (in upper case),
// half misspelt by one changed letter.
void BM_VocContains(benchmark::State& state) {
    const VocabularyData list(ShippedText());
    const std::vector<std::string> words = ShippedWords();
    std::vector<std::string> queries;
    // Takes every eleventh word, so the queries are spread over the list. Each word adds a pair,
    // which makes the limit exactly 20000 when the list is long enough.
    for (size_t i = 0; i < words.size() && queries.size() < 20000; i += 11) {
        std::string word = words[i];
        // Only the ASCII letters a to z are raised; other bytes stay as they are.
        for (char& c : word)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        queries.push_back(word);
        // Replaces the middle character: INDEX becomes INqEX. The misspelt word keeps its length
        // and its first half, so it leads the search close to a real entry.
        word[word.size() / 2] = 'q';
        queries.push_back(word);
    }
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& query : queries)
            found += list.Contains(query);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_VocContains);

// One word added to the shipped list (the list is copied and republished).
void BM_VocabularyAddOneWord(benchmark::State& state) {
    const VocabularyData list(ShippedText());
    for (auto _ : state) {
        // Builds a second list from the first and leaves list itself unchanged, so each iteration
        // adds the word to the same starting point.
        const VocabularyData added(list, "Zimraword");
        benchmark::DoNotOptimize(added.Count());
    }
}
BENCHMARK(BM_VocabularyAddOneWord)->Unit(benchmark::kMillisecond);

} // namespace
