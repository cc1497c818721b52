// Speed of the interpreter: numbers, expressions, commands and calls.

#include "engine/Engine.h"
#include "engine/Number.h"

#include "bench/support/QuietEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TCode> Code(const std::vector<std::string>& lines) {
    auto code = std::make_unique<TCode>(LString("bench.rm"), 0);
    for (const std::string& line : lines)
        code->AddLine(LString(line));
    return code;
}

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

void BM_TextToNumber(benchmark::State& state, const char* text) {
    const LString value(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::TextToNumber(value.View()));
}
BENCHMARK_CAPTURE(BM_TextToNumber, integer, "123456");
BENCHMARK_CAPTURE(BM_TextToNumber, decimal, "1000.1");
BENCHMARK_CAPTURE(BM_TextToNumber, long_decimal, "123456789012345678901234.5678");

void BM_FormatNumber(benchmark::State& state, long double value) {
    LString text;
    for (auto _ : state) {
        Engine::FormatNumberText(value, text);
        benchmark::DoNotOptimize(text.Data());
    }
}
BENCHMARK_CAPTURE(BM_FormatNumber, integer, 42.0L);
BENCHMARK_CAPTURE(BM_FormatNumber, one_third, 1.0L / 3);
BENCHMARK_CAPTURE(BM_FormatNumber, decimal, 1000.1L);
BENCHMARK_CAPTURE(BM_FormatNumber, large, 1e30L);

// One line assigning an expression of 1000 operations.
void BM_LongExpression(benchmark::State& state) {
    FreshQuietEngine();
    std::string expression = "1";
    for (int i = 0; i < 250; ++i)
        expression += "+2*3-4/5.5";
    const LString line("S X=" + expression);
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetBytesProcessed(state.iterations() * line.Length());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LongExpression);

// Many short commands on one line: the rest of the line is never copied.
void BM_CommandsOnOneLine(benchmark::State& state) {
    FreshQuietEngine();
    const int commands = static_cast<int>(state.range(0));
    const LString line(Repeat("S A=1 ", commands - 1) + "S A=1");
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_CommandsOnOneLine)->Arg(100)->Arg(10000);

// A long string literal is read without work per byte beyond the copy.
void BM_LongLiteral(benchmark::State& state) {
    FreshQuietEngine();
    const LString line("S A=\"" + std::string(static_cast<size_t>(state.range(0)), 'x') + "\"");
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetBytesProcessed(state.iterations() * line.Length());
}
BENCHMARK(BM_LongLiteral)->Arg(100000);

// RunLine of S with a counter, as the console would run it again and again.
void BM_SetInRunLine(benchmark::State& state) {
    FreshQuietEngine();
    Engine::RunLine(LString("S A=0"));
    const LString line("S A=A+1,B(A#10)=A_\"x\"");
    for (auto _ : state)
        Engine::RunLine(line);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInRunLine);

// A label called 100 times per run with D: without and with arguments.
void BM_CallLabel(benchmark::State& state) {
    FreshQuietEngine();
    const auto code = Code({"S N=0 D " + Repeat("A,", 99) + "A Q", "A: S N=N+1 Q"});
    for (auto _ : state)
        Engine::Run(*code, LString());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CallLabel);

void BM_CallLabelWithArguments(benchmark::State& state) {
    FreshQuietEngine();
    const auto code = Code({"D " + Repeat("A(1,2),", 99) + "A(1,2) Q", "A(X,Y): S %S=X+Y Q"});
    for (auto _ : state)
        Engine::Run(*code, LString());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CallLabelWithArguments);

// Recursion through ~ to a depth of 300.
void BM_Recursion(benchmark::State& state) {
    FreshQuietEngine();
    const auto code = Code({"S R=~A(300) Q", "A(N): Q:N=0 0 Q 1+~A(N-1)"});
    for (auto _ : state)
        Engine::Run(*code, LString());
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_Recursion);

} // namespace

BENCHMARK_MAIN();
