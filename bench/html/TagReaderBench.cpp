/*
 * Times the HTML tag functions over one generated page of about 10 MB: two ways of walking all its
 * tags, the changes of letter case, and the collecting of anchor names. The benchmarks share the
 * text that Page() builds once, and those that change it work on a copy. Each reports bytes per
 * second from the page's length, so their speeds compare directly, and the two walks also report
 * how many tags they found.
 */
#include "html/TagCase.h"
#include "html/TagInfo.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 10 MB of table rows, paragraphs and comments, all on lines of a page.
const LString& Page() {
    static const LString page = [] {
        std::string text =
            "<HTML><HEAD><TITLE>Benchmark</TITLE></HEAD><BODY BGCOLOR=\"#FFFFFF\">\n";
        // The size is tested before a row is added, so the text ends slightly above 10,485,760
        // bytes and always with a whole row.
        for (int row = 0; text.size() < 10u << 20; ++row) {
            const std::string n = std::to_string(row);
            text += "<TR><TD CLASS=\"name\" ALIGN=left><A HREF=\"page" + n +
                    ".htm\" TITLE=\"Page " + n + "\">Page " + n +
                    "</A></TD><TD>Some text with <B>bold</B> and <I>italic</I>"
                    " words.</TD></TR>\n<!-- row " +
                    n +
                    " -->\n<P ALIGN=\"center\" STYLE=\"color: "
                    "red\">A paragraph &amp; more text here.</P>\n";
        }
        text += "</BODY></HTML>\n";
        return LString(text);
    }();
    return page;
}

void BM_TagInfoReadsEveryTag(benchmark::State& state) {
    const LString& text = Page();
    int tags = 0;
    for (auto _ : state) {
        // Reset in each pass, so that the counter shows the tags of one pass and not a sum over
        // the iterations.
        tags = 0;
        // Positions count from 1, and an empty Name ends the walk. Each search starts just behind
        // the last tag: one at 1 with a length of 6 continues from 7.
        for (TagInfo tag(text, 1); !tag.Name.IsEmpty(); tag = TagInfo(text, tag.Pos + tag.Len))
            ++tags;
        benchmark::DoNotOptimize(tags);
    }
    state.counters["tags"] = tags;
    state.SetBytesProcessed(state.iterations() * text.Length());
}
BENCHMARK(BM_TagInfoReadsEveryTag)->Unit(benchmark::kMillisecond);

void BM_TagSpansReadEveryTag(benchmark::State& state) {
    const LString& text = Page();
    TagSpans tag;
    int tags = 0;
    for (auto _ : state) {
        tags = 0;
        // One TagSpans is filled again for every tag. The condition fills it before the step reads
        // Pos and Len, and a false result ends the loop without using them.
        for (int from = 1; ReadTagSpans(text.View(), from, tag); from = tag.Pos + tag.Len)
            ++tags;
        benchmark::DoNotOptimize(tags);
    }
    state.counters["tags"] = tags;
    state.SetBytesProcessed(state.iterations() * text.Length());
}
BENCHMARK(BM_TagSpansReadEveryTag)->Unit(benchmark::kMillisecond);

void BM_TagCase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs the unchanged page, because the text of the pass before has already been
        // converted. The copy is made with the clock stopped.
        LString text = Page();
        state.ResumeTiming();
        TagCase(text, state.range(0) != 0);
        benchmark::DoNotOptimize(text.Data());
    }
    state.SetBytesProcessed(state.iterations() * Page().Length());
}
BENCHMARK(BM_TagCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextCase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LString text = Page();
        state.ResumeTiming();
        TextCase(text, true);
        benchmark::DoNotOptimize(text.Data());
    }
    state.SetBytesProcessed(state.iterations() * Page().Length());
}
BENCHMARK(BM_TextCase)->Unit(benchmark::kMillisecond);

void BM_AnchorNames(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AnchorNames(Page()));
    state.SetBytesProcessed(state.iterations() * Page().Length());
}
BENCHMARK(BM_AnchorNames)->Unit(benchmark::kMillisecond);

} // namespace
