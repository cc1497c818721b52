// The editor widget on a 10 MB HTML-like text, offscreen: key events in,
// layout and incremental repaint out, as a user types.
#include "bench/HtmlSample.h"
#include "editor/ui/LEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>

namespace {

// A shown, focused editor window of 1000 x 720 pixels with 16-pixel cells.
std::unique_ptr<TLEdit> ShownEditor(bool load = true) {
    auto edit = std::make_unique<TLEdit>();
    edit->SetEditorFont("Fixedsys", 16);
    edit->resize(1000, 720);
    edit->show();
    (void)QTest::qWaitForWindowExposed(edit.get());
    QApplication::setActiveWindow(edit.get());
    edit->setFocus();
    QApplication::processEvents();
    if (load)
        edit->LoadFromFile(SampleFilePath());
    return edit;
}

void SendKey(TLEdit* edit, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

void TypeX(TLEdit* edit) {
    SendKey(edit, Qt::Key_X, QStringLiteral("x"));
}

void BM_WidgetLoad(benchmark::State& state) {
    auto edit = ShownEditor(false);
    for (auto _ : state)
        edit->LoadFromFile(SampleFilePath()); // reads, normalises, lays out and paints
    state.counters["rows"] = edit->Grid().Rows();
    state.counters["cols"] = edit->Grid().Cols();
}
BENCHMARK(BM_WidgetLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A key typed with the caret at range(0) percent of the text.
void BM_WidgetTypeAt(benchmark::State& state) {
    auto edit = ShownEditor();
    edit->SetSelStart(
        static_cast<int>(static_cast<long long>(edit->GetTextSize()) * state.range(0) / 100));
    const int refreshes = edit->Statistics().refreshes;
    const int fullPaints = edit->Statistics().fullPaints;
    for (auto _ : state) {
        TypeX(edit.get());
        benchmark::DoNotOptimize(edit->GetCaretPos()); // what the status bar shows
    }
    state.counters["refreshes/key"] =
        double(edit->Statistics().refreshes - refreshes) / double(state.iterations());
    state.counters["fullPaints"] = edit->Statistics().fullPaints - fullPaints;
}
BENCHMARK(BM_WidgetTypeAt)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

// The caret placed at a random place (the view scrolls there), then a key.
void BM_WidgetInsertAtRandomPlaces(benchmark::State& state) {
    auto edit = ShownEditor();
    std::mt19937 rng(42);
    for (auto _ : state) {
        edit->SetSelStart(static_cast<int>(rng() % static_cast<unsigned>(edit->GetTextSize())));
        TypeX(edit.get());
        benchmark::DoNotOptimize(edit->GetCaretPos());
    }
}
BENCHMARK(BM_WidgetInsertAtRandomPlaces)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Undo of 1,000 insertions at random places (each its own record).
void BM_WidgetUndoAll(benchmark::State& state) {
    auto edit = ShownEditor();
    for (auto _ : state) {
        state.PauseTiming();
        std::mt19937 rng(7);
        for (int i = 0; i < 1000; ++i) {
            edit->SetSelStart(static_cast<int>(rng() % static_cast<unsigned>(edit->GetTextSize())));
            TypeX(edit.get());
        }
        state.ResumeTiming();
        int calls = 0;
        while (edit->GetCanUndo()) {
            edit->Undo();
            ++calls;
        }
        state.counters["undoCalls"] = calls;
    }
    state.counters["modified"] = edit->GetModified();
}
BENCHMARK(BM_WidgetUndoAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// Word wrap on, Page Down from the first row to the last.
void BM_WidgetWrapScrollTopToBottom(benchmark::State& state) {
    auto edit = ShownEditor();
    edit->SetWordWrap(true);
    int pages = 0;
    for (auto _ : state) {
        edit->SetSelStart(0);
        pages = 0;
        while (edit->GetCaret() < edit->GetTextSize()) {
            SendKey(edit.get(), Qt::Key_PageDown);
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    state.counters["us/page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_WidgetWrapScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
