// The editor logic on a 10 MB HTML-like text without a window: what typing
// costs before any pixel is painted.
#include "bench/HtmlSample.h"
#include "editor/HeadlessScreen.h"
#include "editor/VirtualKeys.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

void BM_CoreLoad(benchmark::State& state) {
    editor::HeadlessEditor edit(110, 60);
    for (auto _ : state)
        edit.LoadFromFile(SampleFilePath());
    state.counters["MB"] = edit.GetTextSize() / 1048576.0;
}
BENCHMARK(BM_CoreLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// One character typed at a place: the caret in the middle, at the start or
// at the end of the text (range(0) percent).
void BM_CoreTypeAt(benchmark::State& state) {
    editor::HeadlessEditor edit(110, 60);
    edit.LoadFromFile(SampleFilePath());
    edit.SetSelStart(
        static_cast<int>(static_cast<long long>(edit.GetTextSize()) * state.range(0) / 100));
    for (auto _ : state) {
        char ch = 'x';
        edit.SKeyPress(ch);
        benchmark::DoNotOptimize(edit.GetCaretPos());
    }
}
BENCHMARK(BM_CoreTypeAt)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

void BM_CoreInsertAtRandomPlaces(benchmark::State& state) {
    editor::HeadlessEditor edit(110, 60);
    edit.LoadFromFile(SampleFilePath());
    std::mt19937 rng(42);
    for (auto _ : state) {
        edit.SetSelStart(static_cast<int>(rng() % static_cast<unsigned>(edit.GetTextSize())));
        char ch = 'x';
        edit.SKeyPress(ch);
        benchmark::DoNotOptimize(edit.GetCaretPos());
    }
}
BENCHMARK(BM_CoreInsertAtRandomPlaces)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace

namespace {

// A 1 MB line without a break, word-wrapped: typing in its middle and
// moving up row by row (rows follow from the start of the line).
void BM_CoreLongLine(benchmark::State& state) {
    ScratchFolder folder;
    std::string line;
    while (line.size() < (1u << 20))
        line += "word ";
    folder.Write("line.txt", line);
    editor::HeadlessEditor edit(110, 60);
    edit.LoadFromFile(folder.ProgramPath("line.txt"));
    edit.SetSelStart(edit.GetTextSize() / 2);
    for (auto _ : state) {
        char ch = 'x';
        edit.SKeyPress(ch);
        int key = state.range(0) ? editor::vk::Up : 0;
        if (key)
            edit.SKeyDown(key);
    }
}
BENCHMARK(BM_CoreLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
