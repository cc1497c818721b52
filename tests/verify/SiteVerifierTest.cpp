/*
 * Runs the link verification on small sites written to a scratch folder and compares its findings,
 * turned into text lines, with the expected ones. A test writes its files, opens a project whose
 * entries pair a source with an output name, and calls Verify; some also look at the counters, the
 * progress events or the error thrown. Positions are a zero-based line and column plus the length
 * of the selected attribute, and the helpers compute them from the same text that is written to
 * the site. Whole lists are compared, so the order of the findings is tested too.
 */
#include "tests/verify/VerifyFixture.h"

#include "base/Errors.h"

#include <string>
#include <vector>

namespace {

// Where an attribute stands in a page given as lines: "file line:column+length".
std::string At(const std::string& file, const std::vector<std::string>& lines, int line,
               const std::string& attribute) {
    const size_t column = lines[static_cast<size_t>(line)].find(attribute);
    // A failed expectation doesn't stop the helper; the string it then returns holds the npos
    // value as the column, and the comparison in the test fails as well.
    EXPECT_NE(column, std::string::npos) << attribute;
    return file + " " + std::to_string(line) + ":" + std::to_string(column) + "+" +
           std::to_string(attribute.size());
}

// The same for a text whose line `line` is `text`, with the attribute's length
// given when it differs from the searched text's.
std::string OneLine(const std::string& file, const std::string& text, const std::string& attribute,
                    int line = 0, int length = -1) {
    // Only `text` is searched; `line` just goes into the result. The separate length lets a search
    // for "href>" find the attribute without a value while 4, the size of "href", is expected.
    const size_t column = text.find(attribute);
    EXPECT_NE(column, std::string::npos) << attribute;
    return file + " " + std::to_string(line) + ":" + std::to_string(column) + "+" +
           std::to_string(length < 0 ? attribute.size() : static_cast<size_t>(length));
}

// Every line gets a CR LF, the last one too, so an index into the vector is also the line number
// in the findings.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Each row's index is the line number used in the expected findings, so a row added in the middle
// shifts all later ones. Many links are there because they must give no finding: other letter
// case, a backslash for a slash, a query before the anchor, %20 for a space, external schemes, and
// a link inside a comment.
const std::vector<std::string> IndexPage = {
    R"(<html><head><link href="style.css?v=2" rel="stylesheet"></head><body>)",
    R"(<a href="a.html">a</a> <a href="A.HTML">upper</a> <a href="missing.html">m</a>)",
    R"(<a href="pages/a.html">folder</a> <img src="img/logo.gif"> <img src="img\logo.gif">)",
    R"(<a href="a.html#top">t</a> <a href="a.html#TOP">T</a> <a href="a.html#nope">n</a>)",
    R"(<a href="b.html#sec">id</a> <a href="#local">l</a> <a href="#gone">g</a> <p id="local">)",
    R"(<a href="http://x.org/">h</a> <a href="HTTPS://x.org/">s</a> <a href="mailto:a@b.c">m</a>)",
    R"~(<a href="ftp://x.org/f">f</a> <a href="javascript:void(0)">j</a> <a href="tel:+1">t</a>)~",
    R"(<img src="data:image/gif;base64,R0lGOD"> <link href="//cdn.example.org/x.css">)",
    R"(<a href="C:\site\a.html">drive</a> <a href="">empty</a> <a href="#">hash</a> <a href>bare</a>)",
    R"(<a href="my%20page.html">space</a> <a href='a.html'>single</a> <img src="img/logo.gif"/>)",
    R"(<!-- <a href="commented.html"> --> <a href="a.html?x=1#top">query</a>)",
    R"(<a href="menu.html">module</a> <a href="lib.html">no compile</a> <a href="off.html">off</a>)",
    R"(<a href="deep.html">default</a> <a href="sub/deep.html">sub</a> <a href="docs/inner.html#part">)",
    R"(<img srcset="nothere.png 2x"> <a ping="nothere.html" href="b.html">ping</a>)",
    R"(</body></html>)",
};

// Lies in pages/ but is produced in docs/, and its links resolve from docs/: "../index.html"
// reaches index.html, while "other.html" finds nothing. Its anchor "part" answers the last link in
// row 12 of IndexPage.
const std::vector<std::string> InnerPage = {
    R"(<a name="part"></a><a href="../index.html">up</a>)",
    R"(<a href="other.html">sibling</a> <a href="../a.html#top">a</a>)",
};

// Adds one larger site for the test that covers many cases in a single run; the other tests write
// their own few files.
class SiteVerifierTest : public VerifyTest {
protected:
    void WriteSite() {
        site.Write("index.html", Joined(IndexPage));
        site.Write("a.html", "<A NAME=\"Top\">top</A> <a href=\"index.html\">home</a>\r\n");
        site.Write("b.html", "<h1>b</h1>\n<div class=x id=\"sec\">section</div>\n");
        site.Write("style.css", "p {}\r\n");
        site.Write("img/logo.gif", "GIF89a");
        site.Write("my page.html", "<p>spaces</p>");
        // The label %COMPILE is what makes a module produce its page: menu.html exists for the
        // links, lib.html does not.
        site.Write("menu.rm", "%COMPILE: W \"menu\"\n");
        site.Write("lib.rm", "start: W 1\n");
        site.Write("off.html", "<a href=\"nowhere.html\">x</a>");
        site.Write("sub/deep.html", "<p>deep</p>");
        site.Write("pages/inner.html", Joined(InnerPage));
        site.Write("page.zmt", "<a href=\"broken.html\">never read</a>");
        site.Write("unused.gif", "GIF89a");
        // The source stands before the first star and the output name after it. The entry for
        // off.html ends in an extra "*1", which disables its compilation, and the one for
        // sub\deep.html leaves the output name empty.
        OpenProject({
            "index.html*index.html**0",
            "a.html*a.html**0",
            "b.html*b.html**0",
            "style.css*style.css**0",
            "img\\logo.gif*img\\logo.gif**0",
            "my page.html*my page.html**0",
            "menu.rm*menu.html**0",
            "lib.rm*lib.html**0",
            "off.html*off.html**0*1",
            "sub\\deep.html**",
            "pages\\inner.html*docs\\inner.html**0",
            "page.zmt*page.html**0",
            "unused.gif*unused.gif**0",
        });
    }
};

// The rules name only A HREF, IMG SRC and LINK HREF, so the srcset and ping attributes in row 13
// of IndexPage yield nothing although their files don't exist.
TEST_F(SiteVerifierTest, ReportsBrokenLinksMissingAnchorsAndUnreferencedFiles) {
    WriteSite();
    bool completed = false;
    const std::vector<std::string> results =
        Verify(Rules("A HREF\r\nIMG SRC\r\nLINK HREF\r\n"), &completed);
    const std::string index = "index.html";
    const std::vector<std::string> expected = {
        At(index, IndexPage, 1, R"(href="missing.html")") + " file missing.html",
        // Produced names have no folder unless the output name has one.
        At(index, IndexPage, 2, R"(href="pages/a.html")") + " file pages/a.html",
        At(index, IndexPage, 3, R"(href="a.html#nope")") + " anchor a.html#nope",
        At(index, IndexPage, 4, R"(href="#gone")") + " anchor #gone",
        // A drive letter is no URL scheme.
        At(index, IndexPage, 8, R"(href="C:\site\a.html")") + " file C:\\site\\a.html",
        At(index, IndexPage, 8, R"(href="")") + " anchor ",
        At(index, IndexPage, 8, R"(href="#")") + " anchor #",
        // An attribute without a value: only its name is selected.
        OneLine(index, IndexPage[8], "href>", 8, 4) + " anchor ",
        // A module without %COMPILE and a compile-disabled entry produce nothing.
        At(index, IndexPage, 11, R"(href="lib.html")") + " file lib.html",
        At(index, IndexPage, 11, R"(href="off.html")") + " file off.html",
        // An empty output name is the default one, without the folder.
        At(index, IndexPage, 12, R"(href="sub/deep.html")") + " file sub/deep.html",
        // A compile-disabled HTML page is still checked.
        "off.html 0:3+19 file nowhere.html",
        // Links of a page in a sub-folder start from that folder.
        At("pages\\inner.html", InnerPage, 1, R"(href="other.html")") + " file other.html",
        // The macro source is never read; its output and the image are unreferenced.
        "unreferenced page.html (page.zmt)",
        "unreferenced unused.gif (unused.gif)",
    };
    // Link findings come in the order of the project's entries and, within a page, by position.
    // The unreferenced files follow after all of them.
    EXPECT_EQ(results, expected);
    EXPECT_TRUE(completed);
    // The 13 link findings and the 2 unreferenced files are counted apart; together they make up
    // the 15 expected lines.
    EXPECT_EQ(errorCount, 13);
    EXPECT_EQ(unreferencedCount, 2);
    EXPECT_EQ(ui.firstResultShown, 1);
    // Each module is loaded once, to look for %COMPILE.
    EXPECT_EQ(modulesLoaded, 2);
}

// The number after "errors" is a running total over all pages, not a count per page. The image has
// no links to check but still gets its entry event, and the unreferenced file found at the end
// raises no event.
TEST_F(SiteVerifierTest, ProgressSeesEveryEntryAndEveryFinding) {
    site.Write("p1.html", "<a href=\"gone.html\"></a><a href=\"p2.html\"></a>");
    site.Write("p2.html", "<a href=\"p1.html#x\"></a>");
    site.Write("img.gif", "GIF89a");
    OpenProject({"p1.html*p1.html**0", "p2.html*p2.html**0", "img.gif*img.gif**0"});
    Verify();
    EXPECT_EQ(progress.events, (std::vector<std::string>{"start 3", "entry 0/3 p1.html", "errors 1",
                                                         "entry 1/3 p2.html", "errors 2",
                                                         "entry 2/3 img.gif", "finished"}));
    EXPECT_EQ(Results(), (std::vector<std::string>{"p1.html 0:3+16 file gone.html",
                                                   "p2.html 0:3+16 anchor p1.html#x",
                                                   "unreferenced img.gif (img.gif)"}));
}

TEST_F(SiteVerifierTest, CancelStopsAfterThePageAndStillReportsUnreferencedFiles) {
    site.Write("p1.html", "<a href=\"gone.html\"></a>");
    site.Write("p2.html", "<img src=\"img.gif\"><a href=\"gone2.html\"></a>");
    site.Write("img.gif", "GIF89a");
    OpenProject({"p1.html*p1.html**0", "p2.html*p2.html**0", "img.gif*img.gif**0"});
    // Cancels at entry 0. That page is still finished and its finding kept, but p2.html is never
    // begun, so its broken link to gone2.html is missing from the results.
    progress.cancelAfter = 0;
    // Starts as true, so the check below proves that Verify itself set it to false.
    bool completed = true;
    const std::vector<std::string> results = Verify(Rules(), &completed);
    EXPECT_FALSE(completed);
    // img.gif would have been referenced by the page not checked.
    EXPECT_EQ(results, (std::vector<std::string>{
                           "p1.html 0:3+16 file gone.html", "unreferenced img.gif (img.gif)",
                           "unreferenced p1.html (p1.html)", "unreferenced p2.html (p2.html)"}));
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"start 3", "entry 0/3 p1.html", "errors 1", "finished"}));
}

TEST_F(SiteVerifierTest, OpenDocumentsAreCheckedWithTheirUnsavedText) {
    site.Write("index.html", "<a href=\"a.html\"></a>");
    site.Write("a.html", "<a name=\"old\"></a>");
    OpenProject({"index.html*index.html**0", "a.html*a.html**0"});
    const std::string line =
        R"(<a href="gone.html"></a> <a href="a.html#new"></a> <a href="a.html#old"></a>)";
    ui.openDocuments[Path("index.html").ToStdString()] = "<p>\n" + line;
    ui.openDocuments[Path("a.html").ToStdString()] = "<a name=\"new\"></a>";
    EXPECT_EQ(Verify(),
              (std::vector<std::string>{
                  OneLine("index.html", line, R"(href="gone.html")", 1) + " file gone.html",
                  OneLine("index.html", line, R"(href="a.html#old")", 1) + " anchor a.html#old",
                  "unreferenced index.html (index.html)"}));
}

TEST_F(SiteVerifierTest, EarlierResultsAreCleared) {
    // The page links to itself, which counts as a reference, so the verification has nothing of
    // its own to report and a leftover entry would be the only result.
    site.Write("index.html", "<a href=\"index.html\"></a>");
    OpenProject({"index.html*index.html**0"});
    UiHost::TPosLength stale;
    stale.Text = "from an earlier search";
    ui.AddResult(stale);
    EXPECT_EQ(Verify(), std::vector<std::string>{});
    EXPECT_EQ(errorCount, 0);
}

TEST_F(SiteVerifierTest, AnchorsComeFromANameAndFromIdOfAnyTagInAnyCase) {
    const std::string index = "<a href=\"t.html#One\"></a><a href=\"t.html#two\"></a>"
                              "<a href=\"t.html#THREE\"></a><a href=\"t.html#four\"></a>"
                              "<a href=\"t.html#five\"></a><a href=\"t.html#six\"></a>";
    // The first three links differ in case from their anchors (One and one, two and TWO, THREE and
    // three), and those anchors are written without quotes, in single and in double quotes.
    site.Write("index.html", index);
    // "four" is the NAME of a tag other than A, "five" only in a closing tag,
    // "six" only in a comment.
    site.Write("t.html", "<a name=one></a><SPAN ID='TWO'>x</SPAN><h2 Id=\"three\">"
                         "<meta name=\"four\"></h2 id=five><!-- <p id=\"six\"> -->");
    OpenProject({"index.html*index.html**0", "t.html*t.html**0"});
    EXPECT_EQ(Verify(),
              (std::vector<std::string>{
                  OneLine("index.html", index, R"(href="t.html#four")") + " anchor t.html#four",
                  OneLine("index.html", index, R"(href="t.html#five")") + " anchor t.html#five",
                  OneLine("index.html", index, R"(href="t.html#six")") + " anchor t.html#six",
                  "unreferenced index.html (index.html)"}));
}

TEST_F(SiteVerifierTest, LibraryPagesAreReadFromTheLibraryFolder) {
    ScratchFolder library;
    library.Write("%nav.html", "<a href=\"index.html\"></a>\n<a href=\"gone.html\"></a>");
    // The "%" before an entry's name selects the folder given by LIB, so the setting has to be
    // loaded before the run reads the page. The file exists only there, and the finding keeps the
    // "%" in the name. The two pages link to each other, so neither is unreferenced.
    program.WriteConfig("LIB=" + library.ProgramPath().ToStdString() + "\r\n");
    LoadConfig();
    site.Write("index.html", "<a href=\"nav.html\"></a>");
    OpenProject({"index.html*index.html**0", "%nav.html*nav.html**0"});
    EXPECT_EQ(Verify(), std::vector<std::string>{"%nav.html 1:3+16 file gone.html"});
}

TEST_F(SiteVerifierTest, APageThatCannotBeReadEndsTheRunNamingIt) {
    site.Write("index.html", "<a href=\"index.html\"></a>");
    OpenProject({"index.html*index.html**0", "lost.html*lost.html**0"});
    try {
        Verify();
        FAIL() << "no error";
    } catch (const EDos& error) {
        // The error must carry both the system's code and the full path of the page, since the
        // message is what tells the user which entry failed.
        EXPECT_EQ(error.Code(), platform::ErrorFileNotFound);
        EXPECT_NE(error.Message().ToStdString().find(Path("lost.html").ToStdString()),
                  std::string::npos);
    }
    // The closing event arrives even when the run ends with an exception, so a progress display is
    // not left open.
    EXPECT_EQ(progress.events.back(), "finished");
}

TEST_F(SiteVerifierTest, ATargetThatCannotBeReadForItsAnchorsEndsTheRun) {
    site.Write("index.html", "<a href=\"lost.html#x\"></a>");
    OpenProject({"index.html*index.html**0", "lost.html*lost.html**0"});
    EXPECT_THROW(Verify(), EDos);
}

TEST_F(SiteVerifierTest, AModuleThatCannotBeLoadedIsNamedInTheError) {
    OpenProject({"menu.rm*menu.html**0"}); // the module file is missing
    // Without a loader set by the test, the missing file itself causes the error.
    Engine::SetModuleLoader(nullptr);
    try {
        Verify();
        FAIL() << "no error";
    } catch (const MError&) {
        // A bare MError would say nothing about which module failed, so it counts as a failure
        // here. The accepted error has to contain "menu.RM", with the extension in capitals
        // although the entry spells it in small letters.
        FAIL() << "the engine error should name the module";
    } catch (const Exception& error) {
        // The file error names the module's file.
        EXPECT_NE(error.Message().ToStdString().find("menu.RM"), std::string::npos)
            << error.Message().ToStdString();
    }
}

TEST_F(SiteVerifierTest, ALocatedModuleErrorKeepsItsPlace) {
    site.Write("menu.rm", "%COMPILE: W 1\n%COMPILE: W 2\n"); // a label defined twice
    OpenProject({"menu.rm*menu.html**0"});
    try {
        Verify();
        FAIL() << "no error";
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrLabelTwice);
        EXPECT_EQ(error.Line, 1);
    }
}

TEST_F(SiteVerifierTest, ACompileDisabledModuleIsNotLoaded) {
    site.Write("index.html", "<a href=\"menu.html\"></a>");
    // The final "*1" disables the entry, so menu.html is not produced and the link to it is
    // broken. The module file is never written either; the run must not try to load it.
    OpenProject({"index.html*index.html**0", "menu.rm*menu.html**0*1"});
    EXPECT_EQ(Verify(), (std::vector<std::string>{"index.html 0:3+16 file menu.html",
                                                  "unreferenced index.html (index.html)"}));
    EXPECT_EQ(modulesLoaded, 0);
}

TEST_F(SiteVerifierTest, AFileProducedTwiceIsReportedOnceWithItsFirstEntry) {
    site.Write("x.html", "<p>");
    site.Write("y.html", "<p>");
    // Output names are compared without regard to case or to the kind of slash, so these four
    // entries make two files. Each is reported with the spelling and source of its first entry,
    // sorted by output name rather than in project order. The two image sources don't exist, yet
    // the run ends without an error.
    OpenProject({"x.html*same.html**0", "y.html*SAME.html**0", "img.gif*img/a.gif**0",
                 "img2.gif*img\\A.GIF**0"});
    EXPECT_EQ(Verify(), (std::vector<std::string>{"unreferenced img/a.gif (img.gif)",
                                                  "unreferenced same.html (x.html)"}));
}

TEST_F(SiteVerifierTest, OnlyTheConfiguredTagsAndAttributesAreChecked) {
    const std::string index = "<a href=\"gone1.html\"></a><img src=\"gone2.gif\">"
                              "<script src=\"gone3.js\"></script><video poster=\"gone4.png\">";
    site.Write("index.html", index);
    OpenProject({"index.html*index.html**0"});
    // These rules stand alone: the broken A HREF and IMG SRC links give no finding because neither
    // pair is listed.
    EXPECT_EQ(Verify(Rules("SCRIPT SRC\r\nVIDEO POSTER\r\n")),
              (std::vector<std::string>{
                  OneLine("index.html", index, R"(src="gone3.js")") + " file gone3.js",
                  OneLine("index.html", index, R"(poster="gone4.png")") + " file gone4.png",
                  "unreferenced index.html (index.html)"}));
}

TEST_F(SiteVerifierTest, LinesAndColumnsCountEveryKindOfLineEnd) {
    // CR LF, a lone CR, a lone LF and LF CR each end one line, and the empty line between two LFs
    // counts as well. A tab is one column: in "\t<a href" the attribute starts at 1 + 3 = 4. A tag
    // may span lines, and the position is that of the attribute, not of the tag.
    site.Write("index.html", "<p>\r\n<a\r\n  href=\"x.html\">\r<a href=\"y.html\">\n\n\t<a "
                             "href=\"z.html\">\n\r<a href=\"w.html\">");
    OpenProject({"index.html*index.html**0"});
    EXPECT_EQ(Verify(), (std::vector<std::string>{"index.html 2:2+13 file x.html",
                                                  "index.html 3:3+13 file y.html",
                                                  "index.html 5:4+13 file z.html",
                                                  // LF CR counts as one line end
                                                  "index.html 6:3+13 file w.html",
                                                  "unreferenced index.html (index.html)"}));
}

} // namespace
