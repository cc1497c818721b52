// Site verification: reading one page's links and anchors, and checking a
// whole site of generated pages (bench/verify-bench.py times the executable).
#include "app/HeadlessUi.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/SiteVerifier.h"
#include "project/VerifyLinks.h"
#include "project/VerifyPage.h"
#include "project/VerifyProgress.h"
#include "project/VerifyRules.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// One tag and attribute per line, each naming a place where a link can stand. The generated pages
// use only A HREF, LINK HREF and IMG SRC, so the other rules are there to be passed over.
const char* const Rules = "A HREF\r\nAREA HREF\r\nLINK HREF\r\nIMG SRC\r\nSCRIPT SRC\r\n"
                          "FORM ACTION\r\nBODY BACKGROUND\r\nTD BACKGROUND\r\nTH BACKGROUND\r\n"
                          "TABLE BACKGROUND\r\nIFRAME SRC\r\n";

std::string PageName(int index) {
    // The number is padded to five digits, so index 7 gives p00007.html and names sort in page
    // order up to 99999. The buffer has room for any int, sign included.
    char name[24];
    std::snprintf(name, sizeof name, "p%05d.html", index);
    return name;
}

// About 3.5 KB: a header, a 50-row table, links to other pages and anchors.
std::string Page(int index, int pages) {
    std::string page = "<!DOCTYPE html>\r\n<html><head><title>Page</title>\r\n"
                       "<link href=\"style.css\" rel=\"stylesheet\"></head><body>\r\n"
                       "<a name=\"top\"></a><img src=\"img/logo.gif\" alt=\"logo\">\r\n"
                       "<h1 id=\"sec1\">Page</h1><p>Some text of the page.</p>\r\n"
                       "<table class=\"data\">\r\n";
    for (int row = 1; row <= 50; ++row)
        page += "<tr><td>" + std::to_string(row) + "</td><td>" + std::to_string(row * index) +
                "</td><td>" + std::to_string(row * row) + "</td></tr>\r\n";
    page += "</table>\r\n<h2><a name=\"sec2\">Second</a></h2>\r\n";
    // Links wrap around the site. Adding pages before subtracting keeps the left side of % from
    // going negative: page 0 of 1000 links to (0 + 1000 - 13) % 1000 = 987. This needs at least 13
    // pages. Every page has the anchors sec1 and sec2, so these links find their target.
    page += "<p><a href=\"" + PageName((index + 1) % pages) + "\">next</a> <a href=\"" +
            PageName((index + pages - 1) % pages) + "\">previous</a> <a href=\"" +
            PageName((index + 7) % pages) + "#sec1\">section</a> <a href=\"" +
            PageName((index + pages - 13) % pages) + "#sec2\">named</a></p>\r\n";
    page += "<p><a href=\"https://example.org/\">external</a> <a href=\"#top\">top</a></p>\r\n";
    // Pages 7, 57, 107 and so on link to a file that is never written, so 1000 pages hold 20
    // broken links for the verifier to report.
    if (index % 50 == 7)
        page += "<a href=\"gone.html\">broken</a>\r\n";
    page += "</body></html>\r\n";
    return page;
}

void ScanOnePage(benchmark::State& state) {
    const LinkAttributes rules = LinkAttributes::Parse(Rules, "verify.cfg");
    const std::string page = Page(1, 1000);
    // One PageScan serves all iterations, so the benchmark measures repeated scans into the same
    // object, as opposed to a new one for each page.
    PageScan scan;
    for (auto _ : state) {
        ScanPage(page, &rules, scan);
        benchmark::DoNotOptimize(scan.Links.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(ScanOnePage);

void ResolveLinks(benchmark::State& state) {
    // A plain name, a subfolder, a step up, an escaped space and a path with dot parts. The item
    // count below has the 5 written out, so it must change along with this list.
    const char* const values[] = {"p00017.html", "img/logo.gif", "../index.html", "a%20b.html",
                                  "docs/./x/../y.html"};
    std::string key;
    for (auto _ : state)
        for (const char* value : values)
            benchmark::DoNotOptimize(LinkKey("DOCS\\PAGE.HTML", SplitLink(value).file, key));
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(ResolveLinks);

// A whole project, its pages on disk (the files stay in the page cache).
void VerifyWholeSite(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    ScratchFolder site;
    std::string project;
    for (int i = 0; i < pages; ++i) {
        site.Write(PageName(i), Page(i, pages));
        project += PageName(i) + "*" + PageName(i) + "**0\r\n";
    }
    site.Write("style.css", "p {}");
    site.Write("img/logo.gif", "GIF89a");
    // An empty file, written so that the destination folder SITE exists.
    site.Write("SITE/.keep", "");
    // The style sheet and the logo are entries as well, because every page links to them;
    // otherwise each page would add errors of its own.
    site.Write("site.zmp", project + "style.css*style.css**0\r\nimg\\logo.gif*img\\logo.gif**0\r\n"
                                     "*DST=SITE\r\n*SaveStyle=0\r\n");
    // What the user interface prints goes to the null device, so the terminal's speed does not
    // enter the result.
    std::FILE* sink = std::fopen("/dev/null", "w");
    HeadlessUi ui(sink, sink, stdin);
    SetUi(&ui);
    SetCurrentProject(std::make_unique<TProject>(site.ProgramPath("site.zmp")));
    const LinkAttributes rules = LinkAttributes::Parse(Rules, "verify.cfg");
    VerifyProgress progress;
    for (auto _ : state) {
        // A new verifier in each iteration, so no finding is carried over and ErrorCount belongs
        // to one pass.
        SiteVerifier verifier(Project::Current(), rules);
        verifier.VerifySite(progress);
        benchmark::DoNotOptimize(verifier.ErrorCount());
    }
    state.SetItemsProcessed(state.iterations() * pages);
    // Taken down in reverse order: the project closes while the user interface is still set, and
    // sink closes last because ui was given it for its output.
    CloseCurrentProject();
    SetUi(nullptr);
    std::fclose(sink);
}
BENCHMARK(VerifyWholeSite)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
