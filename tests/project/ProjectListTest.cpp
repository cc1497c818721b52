/*
 * Checks the functions behind the project list: the file filter and caption for the chosen kinds,
 * the titles shown for entries, and the entry line as the properties change it. Titles take two
 * steps. MakeTitleJob turns an entry line and the project folder into a job, and ComputeTitles
 * then works through the jobs and reports each title it finds through a callback, looking at a
 * stop flag on the way. Files for the title and removal tests are written into the fixture's
 * scratch site.
 */
#include "tests/project/ProjectFixture.h"

#include "base/Errors.h"
#include "common/FileFilters.h"
#include "common/PathHelpers.h"
#include "project/ProjectList.h"

#include <atomic>

namespace {

class ProjectListTest : public ProjectTest {
protected:
    // The base constructor has already loaded the messages and the configuration when this runs,
    // so the filters are built from them before a test body starts.
    ProjectListTest() { BuildFileFilters(); }
};

TEST_F(ProjectListTest, FilterAndCaptionFollowTheKindsSet) {
    ListFilterChoice choice;
    LString caption;
    choice.ApplyBits(1);
    EXPECT_EQ(BuildListFilter(choice, caption), SourceFilter());
    EXPECT_EQ(caption, "Project");

    // A single kind, here 32 for style sheets, lends its own name to the caption.
    choice.ApplyBits(32);
    EXPECT_EQ(BuildListFilter(choice, caption), "Style sheets (*.CSS)|*.CSS");
    EXPECT_EQ(caption, "Style sheets");
    EXPECT_TRUE(MatchFilter("a\\b.css", BuildListFilter(choice, caption)));
    EXPECT_FALSE(MatchFilter("b.txt", BuildListFilter(choice, caption)));

    // With two kinds set, 32 + 16 = 48, no single name fits, so the caption goes back to "Project"
    // while the filter accepts both.
    choice.ApplyBits(32 | 16);
    const LString both = BuildListFilter(choice, caption);
    EXPECT_EQ(caption, "Project");
    EXPECT_TRUE(MatchFilter("b.css", both));
    EXPECT_TRUE(MatchFilter("b.txt", both));

    choice.ApplyBits(128);
    choice.customMasks = "*.pdf;*.doc";
    // The visible part lists the masks with commas, the part after the bar keeps the semicolons.
    EXPECT_EQ(BuildListFilter(choice, caption), "Custom files (*.pdf,*.doc)|*.pdf;*.doc");
    EXPECT_EQ(caption, "Project");
    // A filter given by the caller wins over the kinds, and the caption is its text before the
    // bar.
    choice.callerFilter = "Papers|*.pdf";
    EXPECT_EQ(BuildListFilter(choice, caption), "Papers|*.pdf");
    EXPECT_EQ(caption, "Papers");

    // 0 keeps the kinds as they were.
    choice.ApplyBits(0);
    EXPECT_TRUE(choice.Has(ListKind::Custom));
}

TEST_F(ProjectListTest, PageTitleIsTheFirstTitleInsideHead) {
    struct Case {
        const char* text;
        const char* title;
    };
    // The cases fix where the search ends: at the closing head tag or at the start of the body. A
    // title inside a comment is passed over, a line break in a title becomes a blank, and an
    // unclosed title runs to the end of the text.
    for (const Case c : {
             Case{"<html><head><title>Home page</title></head>", "Home page"},
             Case{"<HTML><HEAD><meta charset=utf-8><TITLE>A\nB</TITLE>", "A B"},
             Case{"<title>Outside</title><head></head>", ""},
             Case{"<head></head><title>Late</title>", ""},
             Case{"<head><body><title>In body</title>", ""},
             Case{"<head><!-- <title>x</title> --><title>Real</title>", "Real"},
             Case{"no tags at all", ""},
             Case{"<head><title>unclosed", "unclosed"},
         })
        EXPECT_EQ(PageTitle(c.text), c.title) << c.text;
}

TEST_F(ProjectListTest, TitleThreadWorksOnTheSnapshotAndStops) {
    site.Write("proj/a.html", "<head><title>On disk</title></head>");
    site.Write("proj/b.zmt", "<head><title>Source</title></head>");
    // 1x1 GIF header
    site.Write("proj/img/c.gif", std::string("GIF89a\x02\x00\x03\x00\x00\x00\x00", 13));
    const LString folder = Path("proj");
    std::vector<TitleJob> jobs = {
        MakeTitleJob("a.html*a.html**0", folder), MakeTitleJob("b.zmt*b.html**0", folder),
        MakeTitleJob("img\\c.gif*c.gif**0", folder), MakeTitleJob("notes.txt*notes.txt**0", folder),
        MakeTitleJob("gone.html*gone.html**0", folder)};
    EXPECT_EQ(jobs[0].kind, TitleJob::Kind::Page);
    EXPECT_EQ(jobs[2].kind, TitleJob::Kind::Image);
    EXPECT_EQ(jobs[3].kind, TitleJob::Kind::None);
    // Marks the document as open in an editor, so its unsaved text must win over the "Source"
    // title on disk.
    jobs[1].open = true;
    jobs[1].openText = "<head><title>Edited</title>";
    std::vector<std::pair<int, std::string>> found;
    std::atomic<bool> stop{false};
    ComputeTitles(jobs, stop, [&](int i, const LString& t, const LString&) {
        found.emplace_back(i, t.ToStdString());
    });
    // Results carry the index of their job. The image's title is its width and height, read from
    // the two low-byte-first numbers 2 and 3 in its header; the text file and the missing page
    // produce no call.
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                         {0, "On disk"}, {1, "Edited"}, {2, "2 x 3"}}));
    found.clear();
    ComputeTitles(jobs, stop, [&](int i, const LString&, const LString&) {
        found.emplace_back(i, "");
        // Setting the flag inside the first call must keep the remaining jobs from reporting.
        stop = true;
    });
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(ProjectListTest, ThePageTellsItsCharacterSet) {
    site.Write("ru.html", "<head><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=koi8-r\"><title>x</title>");
    TitleJob job = MakeTitleJob("ru.html", site.ProgramPath());
    LString charset;
    EXPECT_EQ(TitleOf(job, charset), "x");
    EXPECT_EQ(charset, "koi8-r");
    // An open document's text is in the program's set already.
    job.open = true;
    job.openText = "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">";
    TitleOf(job, charset);
    EXPECT_EQ(charset, "");
    std::map<std::string, LString> tables;
    // An empty or unknown character set leaves the title unchanged instead of failing.
    EXPECT_EQ(RecodedTitle("x", "", tables), "x");
    EXPECT_EQ(RecodedTitle("x", "no-such-set", tables), "x");
}

TEST_F(ProjectListTest, PropertiesFieldsAndTheEditedLine) {
    // Only the module extension is cut, in any letter case; other extensions stay.
    EXPECT_EQ(StripModuleExtension("lib.RM"), "lib");
    EXPECT_EQ(StripModuleExtension("lib.zmt"), "lib.zmt");
    EXPECT_EQ(StripModuleExtension("a.b.rm"), "a.b");
    EXPECT_NO_THROW(CheckEntryFieldText("out\\a.html", "Output file:"));
    // A star would split the field and byte 1 separates remark lines, so both are refused. The
    // literal is in two pieces because "\x01b" in one piece would be read as the single byte 0x1B.
    for (const char* bad : {"a*b", "a\x01"
                                   "b"}) {
        try {
            CheckEntryFieldText(bad, "Output file:");
            ADD_FAILURE() << bad;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().View().find("Output file:"), std::string_view::npos);
        }
    }
    // Fields 2 to 5 are replaced, the last two by the flags as 1 and 0. The editor state and the
    // remark behind them must stay.
    EXPECT_EQ(EditedEntryLine("a.zmt*a.html*lib*0*0*1*5/2****note", "b.html", "m", true, false),
              "a.zmt*b.html*m*1*0*1*5/2****note");
    EXPECT_EQ(EditedEntryLine("a.css", "a.css", "", false, true), "a.css*a.css**0*1");
    EXPECT_EQ(RemarkColumnText("one\x01two"), "one two");
}

TEST_F(ProjectListTest, RemoveEntryTakesTheExactLine) {
    site.Write("proj/site.zmp",
               "img\\logo.gif*logo.gif**0\r\nold\\logo.gif*old.gif**0\r\n*DST=out\r\n");
    site.Write("proj/out/.keep", "");
    auto project = Open("proj/site.zmp");
    // The comparison covers the whole line including letter case, so a path differing only in
    // "OLD" removes nothing.
    EXPECT_FALSE(project->RemoveEntry("OLD\\logo.gif*old.gif**0"));
    EXPECT_TRUE(project->RemoveEntry("old\\logo.gif*old.gif**0"));
    EXPECT_EQ(Entries(*project), std::vector<std::string>{"img\\logo.gif*logo.gif**0"});
}

} // namespace
