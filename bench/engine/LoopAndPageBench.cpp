// Speed of the language as pages use it: a counting loop, building a long
// text with `_`, and a page compile with user tags and a loop.

#include "engine/DeviceStringList.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/PageScanner.h"

#include "bench/support/QuietEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<LString> Lines(const std::vector<std::string>& lines) {
    std::vector<LString> result;
    for (const std::string& line : lines)
        result.emplace_back(line);
    return result;
}

// F I=1:1:1000000 S X=X+I, typed and in a code object.
void BM_CountingLoop(benchmark::State& state) {
    FreshQuietEngine();
    const LString line("S X=0 F I=1:1:1000000 S X=X+I");
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

// A text of range(0) bytes built 10 bytes at a time. `S X=X_...` appends in
// place; with parentheses the expression is evaluated the general way, which
// copies X at every pass.
void BM_BuildText(benchmark::State& state, const char* assignment) {
    FreshQuietEngine();
    const int passes = static_cast<int>(state.range(0) / 10);
    const LString line("S X=\"\" F I=1:1:" + std::to_string(passes) + " " + assignment);
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_BuildText, append, "S X=X_\"0123456789\"")
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildText, append_variable, "S X=X_I_\"-\"")
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildText, copying, "S X=(X_\"0123456789\")")
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A page of a few KB: a header and a footer user tag from a module, a
// 50-row table written by a loop, and plain HTML around them. Per pass the
// module cache is cleared and the module read again (from memory), as the
// compile does for every page.
void BM_PageCompile(benchmark::State& state) {
    FreshQuietEngine();
    const std::vector<LString> module = Lines({
        "Q",
        "&HEADER(TITLE):",
        " W \"<html><head><title>\",TITLE,\"</title></head>\",!",
        " W \"<body><h1>\",TITLE,\"</h1>\"",
        "&",
        "&FOOTER(YEAR):",
        " W \"<hr><p>Copyright \",YEAR,\" Example</p></body></html>\"",
        "&",
        "ROW(N): Q \"<tr><td>\"_N_\"</td><td>\"_(N*N)_\"</td><td>row \"_N_\"</td></tr>\"",
    });
    Engine::SetModuleLoader(
        [&module](const LString& name) { return Engine::BuildModule(name + ".RM", module); });
    std::vector<std::string> page = {
        "<SCRIPT LANGUAGE=\"ZIMRA\">",
        "D ^SITE",
        "</SCRIPT><HEADER TITLE=\"A page of the benchmark\">",
    };
    for (int i = 0; i < 20; ++i)
        page.push_back("<p class=\"text\">Some text of paragraph " + std::to_string(i) +
                       " with <a href=\"link" + std::to_string(i) +
                       ".html\">a link</a> and <b>bold</b> words.</p>");
    page.push_back("<table border=\"1\">");
    page.push_back("<SCRIPT LANGUAGE=\"ZIMRA\">");
    page.push_back("F I=1:1:50 W ~ROW^SITE(I),!");
    page.push_back("</SCRIPT></table>");
    for (int i = 0; i < 10; ++i)
        page.push_back("<div><img src=\"image" + std::to_string(i) +
                       ".gif\" width=\"10\" height=\"20\" alt=\"Image\"></div>");
    page.push_back("<FOOTER YEAR=2024>");
    const std::vector<LString> lines = Lines(page);
    size_t bytes = 0;
    for (const std::string& line : page)
        bytes += line.size() + 2;
    size_t outputBytes = 0;
    for (auto _ : state) {
        std::vector<LString> output;
        auto device = std::make_unique<DeviceStringList>(output);
        Device& doc = *device;
        Engine::AddOutputDevice(LString("DOC"), std::move(device));
        Engine::ResetScopes();
        Engine::ClearModules();
        Engine::PageScanner scanner(lines, doc, LString("page.zmt"));
        Engine::CompilePage(scanner, [] { return false; });
        Engine::ResetDevices();
        outputBytes = 0;
        for (const LString& line : output)
            outputBytes += static_cast<size_t>(line.Length()) + 1;
        benchmark::DoNotOptimize(output.data());
    }
    Engine::SetModuleLoader(nullptr);
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.counters["output_bytes"] = static_cast<double>(outputBytes);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PageCompile)->Unit(benchmark::kMicrosecond);

} // namespace
