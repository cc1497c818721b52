// HTML colouring and spelling on a 10 MB page without a window: the full
// build, one keystroke's incremental update, the spelling pass over one
// screen, and what starting the vocabulary load costs the GUI thread.
#include "bench/HtmlSample.h"
#include "common/Config.h"
#include "editor/HeadlessHtmlEditor.h"
#include "editor/HtmlHighlighter.h"
#include "editor/SpellMarks.h"
#include "editor/TextBuffer.h"
#include "editor/Vocabulary.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace editor;

constexpr size_t SampleBytes = 10 << 20;

// The sample page with LF line ends, as the editor holds it.
const std::string& Page() {
    static const std::string page = [] {
        std::string text = HtmlSample(SampleBytes);
        std::string lf;
        lf.reserve(text.size());
        for (char c : text)
            if (c != '\r')
                lf += c;
        return lf;
    }();
    return page;
}

// range(0): 0 the sample page, 1 one 10 MB line of HTML, 2 one 10 MB line
// of letters without a tag.
const std::string& Text(int64_t kind) {
    static const std::string line = [] {
        std::string text;
        while (text.size() < SampleBytes)
            text += "word <b attr=\"v\">bold</b> and <!-- note --> ";
        return text;
    }();
    static const std::string letters(SampleBytes, 'a');
    return kind == 0 ? Page() : kind == 1 ? line : letters;
}

const char* TextName(int64_t kind) {
    return kind == 0 ? "page" : kind == 1 ? "one HTML line" : "one line without tags";
}

// Program folder with the shipped vocabulary loaded.
void LoadShippedVocabulary() {
    SetProgramDir(platform::ExecutableFolder());
    if (!VocReady()) {
        VocJoinLoader();
        VocReady();
    }
}

void BM_HtmlFullBuild(benchmark::State& state) {
    const std::string& text = Text(state.range(0));
    std::vector<unsigned char> attr(text.size());
    for (auto _ : state) {
        BuildHtmlAttributes(text.data(), static_cast<int>(text.size()), attr.data());
        benchmark::DoNotOptimize(attr.data());
    }
    state.SetLabel(TextName(state.range(0)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_HtmlFullBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One character typed in the middle of the text: the incremental update
// alone (the insertion into the buffer is not timed), with the number of
// elements it read.
void BM_HtmlKeystrokeUpdate(benchmark::State& state) {
    const std::string& text = Text(state.range(0));
    editor::TextBuffer buffer;
    buffer.Insert(0, text, 0);
    BuildHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData());
    // Inside a word of text, so typing is plain typing.
    int pos = static_cast<int>(text.size() / 2);
    while (text[static_cast<size_t>(pos)] != 'a' && text[static_cast<size_t>(pos)] != 'o')
        ++pos;
    std::vector<unsigned char> scratch;
    editor::HtmlUpdate update;
    int fullBuilds = 0;
    for (auto _ : state) {
        buffer.Insert(pos, "x", 0);
        const auto start = std::chrono::steady_clock::now();
        update = UpdateHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData(), pos, 1,
                                      scratch);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        fullBuilds += update.needsFullBuild;
    }
    state.SetLabel(TextName(state.range(0)));
    state.counters["elements_rescanned"] = update.elementsScanned;
    state.counters["full_builds"] = fullBuilds;
}
BENCHMARK(BM_HtmlKeystrokeUpdate)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// The same keystroke through the HTML editor: the editor's own work, the
// colouring and the spelling bookkeeping (screen 110 x 60).
void BM_HtmlEditorKeystroke(benchmark::State& state) {
    LoadShippedVocabulary();
    ScratchFolder folder;
    folder.Write("page.html", Text(state.range(0)));
    editor::HeadlessHtmlEditor edit(110, 60);
    edit.LoadFromFile(folder.ProgramPath("page.html"));
    edit.SetSelStart(edit.GetTextSize() / 2);
    for (auto _ : state) {
        char ch = 'x';
        edit.SKeyPress(ch);
    }
    state.SetLabel(TextName(state.range(0)));
    state.counters["elements_rescanned"] = edit.Html().LastUpdate().elementsScanned;
}
BENCHMARK(BM_HtmlEditorKeystroke)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

// A keystroke in the middle of the 10 MB page with spelling on or off
// (range 0), with the vocabulary loaded or still loading (range 1: a
// dictionary that is not ready and knows no letters yet).
class LoadingVocabulary : public editor::SpellingDictionary {
public:
    bool Ready() override { return false; }
    bool IsLetter(unsigned char) const override { return false; }
    bool Contains(std::string_view) const override { return false; }
};

void BM_HtmlEditorKeystrokeBySpelling(benchmark::State& state) {
    LoadShippedVocabulary();
    ScratchFolder folder;
    folder.Write("page.html", Text(0));
    editor::HeadlessHtmlEditor edit(110, 60);
    LoadingVocabulary loading;
    if (state.range(1) == 0)
        edit.Html().SetDictionary(loading);
    edit.LoadFromFile(folder.ProgramPath("page.html"));
    edit.Html().SetOrfoEnabled(state.range(0) != 0);
    edit.SetSelStart(edit.GetTextSize() / 2);
    for (auto _ : state) {
        char ch = 'x';
        edit.SKeyPress(ch);
    }
    state.SetLabel(std::string(state.range(0) ? "spelling on" : "spelling off") +
                   (state.range(1) ? ", vocabulary loaded" : ", vocabulary loading"));
}
BENCHMARK(BM_HtmlEditorKeystrokeBySpelling)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

// The 1.5-second pass over one screen (80 x 25) of unverified text in the
// middle of the page, with the shipped vocabulary.
void BM_SpellingPassOneScreen(benchmark::State& state) {
    LoadShippedVocabulary();
    ScratchFolder folder;
    folder.Write("page.html", Page());
    editor::HeadlessHtmlEditor edit(80, 25);
    edit.LoadFromFile(folder.ProgramPath("page.html"));
    edit.SetTopPos(edit.GetTextSize() / 2);
    std::vector<editor::HtmlEditorLogic::Range> ranges;
    edit.Html().VisibleRanges(ranges);
    const int from = ranges.front().from;
    const int count = ranges.back().to - from;
    bool changed = false;
    for (auto _ : state) {
        edit.Html().SetOrfoNoVerify(from, count);
        changed |= edit.Html().OrfoUpdate();
    }
    benchmark::DoNotOptimize(changed);
    state.counters["screen_chars"] = count;
}
BENCHMARK(BM_SpellingPassOneScreen)->Unit(benchmark::kMicrosecond);

// For comparison: one pass over the whole 10 MB page.
void BM_SpellingPassWholePage(benchmark::State& state) {
    LoadShippedVocabulary();
    editor::TextBuffer buffer;
    buffer.Insert(0, Page(), 0);
    BuildHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData());
    for (auto _ : state) {
        state.PauseTiming();
        BuildHtmlAttributes(buffer.Data(), buffer.Length(), buffer.AttrData());
        state.ResumeTiming();
        CheckSpelling(buffer.Data(), buffer.Length(), buffer.AttrData(), 0, buffer.Length(),
                      editor::ProgramVocabulary());
    }
    state.SetBytesProcessed(state.iterations() * buffer.Length());
}
BENCHMARK(BM_SpellingPassWholePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the GUI thread spends on a spelling pass that starts the load of
// the shipped vocabulary (about 220,000 lines): the VocReady call, and the
// time until a later pass finds the vocabulary loaded, polling every
// millisecond as a busy window would between its events.
void BM_VocReadyOnTheGuiThread(benchmark::State& state) {
    SetProgramDir(platform::ExecutableFolder());
    double untilLoaded = 0;
    double longestCall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VocJoinLoader();
        VocUnload();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VocReady());
        const auto called = std::chrono::steady_clock::now();
        state.PauseTiming();
        for (;;) {
            const auto before = std::chrono::steady_clock::now();
            const bool ready = VocReady();
            const double call =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before)
                    .count();
            longestCall = std::max(longestCall, call);
            if (ready)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        untilLoaded +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        longestCall = std::max(longestCall,
                               std::chrono::duration<double, std::micro>(called - start).count());
        state.ResumeTiming();
    }
    state.counters["loaded_after_ms"] = untilLoaded / static_cast<double>(state.iterations());
    state.counters["longest_call_us"] = longestCall;
    state.counters["words"] = VocCount();
    VocShutdown();
}
BENCHMARK(BM_VocReadyOnTheGuiThread)->Unit(benchmark::kMicrosecond)->Iterations(10);

} // namespace
