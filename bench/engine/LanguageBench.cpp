// Speed of the built-in functions and the table files: $P over a long
// string, $O over many local and table nodes, saving and loading a big
// table. The loops run in C++ around Engine::RunLine, one line per step;
// BM_RunLineBaseline gives the cost of such a line without the function.

#include "engine/Engine.h"
#include "engine/TableFile.h"
#include "engine/TableRegistry.h"
#include "platform/FileSystem.h"

#include "bench/support/QuietEngine.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TVariables& Locals() {
    return Engine::State().Scopes.Current();
}

const LString& TableFolder() {
    static const ScratchFolder scratch;
    static const LString folder = scratch.ProgramPath();
    return folder;
}

TableRegistry::Folders BenchFolders() {
    return {[] { return TableFolder(); }, [] { return TableFolder(); }};
}

constexpr int Fields = 10000;
constexpr int Nodes = 100000;

void BM_RunLineBaseline(benchmark::State& state) {
    FreshQuietEngine();
    const LString line("S I=I+1");
    for (auto _ : state) {
        Locals().Set("I", LString("1"));
        for (int i = 0; i < Fields; ++i)
            Engine::RunLine(line);
    }
    state.SetItemsProcessed(state.iterations() * Fields);
}
BENCHMARK(BM_RunLineBaseline)->Unit(benchmark::kMillisecond);

// Every field of a 10,000-field string, one $P each.
void BM_PieceOverTenThousandFields(benchmark::State& state) {
    FreshQuietEngine();
    std::string text;
    for (int i = 1; i <= Fields; ++i)
        text += (i > 1 ? "," : "") + std::to_string(i);
    Locals().Set("S", LString(text));
    const LString line("S Y=$P(S,\",\",I),I=I+1");
    for (auto _ : state) {
        Locals().Set("I", LString("1"));
        for (int i = 0; i < Fields; ++i)
            Engine::RunLine(line);
    }
    if (*Locals().Get("Y") != LString(std::to_string(Fields)))
        state.SkipWithError("wrong last field");
    state.SetItemsProcessed(state.iterations() * Fields);
}
BENCHMARK(BM_PieceOverTenThousandFields)->Unit(benchmark::kMillisecond);

// Walks the subscripts of X with $O until it gives the empty text.
int WalkWithOrder(const LString& line) {
    Locals().Set("K", LString());
    int steps = 0;
    do {
        Engine::RunLine(line);
        ++steps;
    } while (!Locals().Get("K")->IsEmpty());
    return steps - 1;
}

void BM_OrderOverLocalNodes(benchmark::State& state) {
    FreshQuietEngine();
    // Each node has two descendants, which $O skips.
    for (int i = 0; i < Nodes; ++i) {
        const std::string key = "X\1" + std::to_string(i);
        Locals().Set(key, LString("v"));
        Locals().Set(key + "\1a", LString("w"));
        Locals().Set(key + "\1b", LString("w"));
    }
    const LString line("S K=$O(X(K))");
    for (auto _ : state)
        if (WalkWithOrder(line) != Nodes)
            state.SkipWithError("wrong number of nodes");
    state.SetItemsProcessed(state.iterations() * Nodes);
}
BENCHMARK(BM_OrderOverLocalNodes)->Unit(benchmark::kMillisecond);

// One level of 1,000 nodes, each with range(0) descendants: a step of $O
// costs a search, however many descendants it passes.
void BM_OrderPastDescendants(benchmark::State& state) {
    FreshQuietEngine();
    constexpr int Top = 1000;
    const int descendants = static_cast<int>(state.range(0));
    for (int i = 0; i < Top; ++i) {
        const std::string key = "X\1" + std::to_string(i);
        Locals().Set(key, LString("v"));
        for (int d = 0; d < descendants; ++d)
            Locals().Set(key + "\1" + std::to_string(d), LString("w"));
    }
    const LString line("S K=$O(X(K))");
    for (auto _ : state)
        if (WalkWithOrder(line) != Top)
            state.SkipWithError("wrong number of nodes");
    state.SetItemsProcessed(state.iterations() * Top);
}
BENCHMARK(BM_OrderPastDescendants)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_OrderOverTableNodes(benchmark::State& state) {
    FreshQuietEngine();
    TableRegistry tables(BenchFolders());
    Engine::SetTableStore(&tables);
    GArray& table = tables.OpenTable(LString("BENCH"));
    for (int i = 0; i < Nodes; ++i) {
        const std::string key = std::to_string(i);
        table.Set(key, LString("v"));
        table.Set(key + "\1a", LString("w"));
    }
    const LString line("S K=$O(^BENCH(K))");
    for (auto _ : state)
        if (WalkWithOrder(line) != Nodes)
            state.SkipWithError("wrong number of nodes");
    state.SetItemsProcessed(state.iterations() * Nodes);
    table.SetModified(false);
    Engine::SetTableStore(nullptr);
}
BENCHMARK(BM_OrderOverTableNodes)->Unit(benchmark::kMillisecond);

void FillTable(GArray& table) {
    for (int i = 0; i < Nodes; ++i)
        table.Set("node " + std::to_string(i), LString("value of node " + std::to_string(i)));
}

// Writing the file of a table of 100,000 nodes (safely: temporary file,
// sync, backup link, rename, folder sync).
void BM_SaveTableOfHundredThousandNodes(benchmark::State& state) {
    GArray table(LString("SAVE"), TableFolder());
    FillTable(table);
    for (auto _ : state) {
        table.SetModified(true);
        if (!TableFile::Save(table))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * Nodes);
}
BENCHMARK(BM_SaveTableOfHundredThousandNodes)->Unit(benchmark::kMillisecond);

void BM_LoadTableOfHundredThousandNodes(benchmark::State& state) {
    {
        GArray table(LString("LOAD"), TableFolder());
        FillTable(table);
        TableFile::Save(table);
    }
    for (auto _ : state) {
        GArray table(LString("LOAD"), TableFolder());
        TableFile::Load(table);
        if (table.Count() != Nodes)
            state.SkipWithError("wrong number of nodes");
    }
    state.SetItemsProcessed(state.iterations() * Nodes);
}
BENCHMARK(BM_LoadTableOfHundredThousandNodes)->Unit(benchmark::kMillisecond);

} // namespace
