/*
 * Checks how a project stores, finds and changes its entries. An entry is one line of text with
 * fields separated by stars, beginning with the path and the output name; later fields hold the
 * start module, compile flags, editor state and remark. A change rewrites that line, must keep the
 * fields it does not concern, and must leave lookups by path and by output name in step. The tests
 * compare whole lines for this reason, and they watch the modified flag, since refused changes and
 * plain queries must not set it.
 */
#include "tests/project/ProjectFixture.h"

#include "base/Errors.h"
#include "common/PathHelpers.h"

namespace {

class ProjectEntriesTest : public ProjectTest {
protected:
    // A project in site/proj with the given entry lines.
    std::unique_ptr<TProject> WithEntries(const std::string& lines) {
        // The settings line begins with a star, which is why it is not counted among the entries.
        site.Write("proj/site.zmp", lines + "*DST=out\r\n");
        // Writing a file into it is what creates the destination folder.
        site.Write("proj/out/.keep", "");
        auto project = Open("proj/site.zmp");
        // Forgets what opening the project reported, so that a test sees just the changes it makes
        // itself.
        ui.modifiedStates.clear();
        return project;
    }
};

TEST_F(ProjectEntriesTest, AddingRefusesASecondFileWithTheSameNameAndPageKind) {
    auto project = WithEntries("index.html*index.html**0\r\n");
    // The base name and the kind of page decide, not the folder or the exact extension: index.zmt
    // and INDEX.RM both clash with index.html, while index.css is of another kind.
    EXPECT_FALSE(project->AddFile(Path("proj/pages/index.zmt")));
    EXPECT_FALSE(project->AddFile("INDEX.RM"));
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(project->AddFile(Path("proj/index.css")));
    EXPECT_TRUE(project->AddFile(Path("proj/pages/about.zmt")));
    EXPECT_TRUE(project->AddFileAs(Path("proj/img/Logo.GIF"), "img\\logo.gif"));
    // Paths are stored relative to the project folder in the spelling given. The default output
    // name drops the folder and turns .zmt into .html, whereas AddFileAs stores the name it was
    // handed.
    EXPECT_EQ(Entries(*project),
              (std::vector<std::string>{"index.html*index.html**0", "index.css*index.css**0",
                                        "pages\\about.zmt*about.html**0",
                                        "img\\Logo.GIF*img\\logo.gif**0"}));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(ui.modifiedStates, std::vector<bool>{true});
    // The added entries are found at once.
    EXPECT_TRUE(project->Contains("PAGES\\About.zmt"));
    EXPECT_TRUE(project->ContainsName("x\\about.htm"));
    EXPECT_EQ(project->GetOutputName("img\\logo.gif"), "img\\logo.gif");
}

TEST_F(ProjectEntriesTest, FilesElsewhereAreStoredRelativeOnThisSystemAndAbsoluteOnAnotherDrive) {
    auto project = WithEntries("");
    ASSERT_TRUE(project->AddFile(Path("shared/header.rm")));
    ASSERT_TRUE(project->AddFile("D:\\x\\a.zmt"));
    ASSERT_TRUE(project->AddFile("\\usr\\share\\doc\\x\\README"));
    const std::vector<std::string> lines = Entries(*project);
    EXPECT_EQ(lines[0], "..\\shared\\header.rm*header.html**0");
    EXPECT_EQ(lines[1], "D:\\x\\a.zmt*a.html**0");
    // POSIX paths are all on one drive, so they are stored as "..\" forms.
    EXPECT_EQ(lines[2].rfind("..\\", 0), 0u) << lines[2];
    // How many steps lead up to the root depends on where the scratch folder lies, so the stored
    // path is resolved back instead of being compared literally.
    EXPECT_EQ(AbsolutePath(project->EntryPath(2), project->GetFolder()),
              "\\usr\\share\\doc\\x\\README");
}

TEST_F(ProjectEntriesTest, RemovingGoesByNameAndPageKindInAnyFolder) {
    auto project = WithEntries("a\\index.zmt*index.html**0\r\nb\\index.css*index.css**0\r\n"
                               "c\\index.zmt*i2.html**0\r\n");
    // Both index.zmt entries match by name and kind, but one call removes just the first. The
    // second call takes the other, and index.css stays because its kind differs.
    project->RemoveFile("INDEX.HTML");
    EXPECT_EQ(Entries(*project),
              (std::vector<std::string>{"b\\index.css*index.css**0", "c\\index.zmt*i2.html**0"}));
    project->RemoveFile("index.html");
    project->RemoveFile("missing.gif");
    EXPECT_EQ(Entries(*project), std::vector<std::string>{"b\\index.css*index.css**0"});
    EXPECT_FALSE(project->Contains("c\\index.zmt"));
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ProjectEntriesTest, RenamingKeepsTheWholeRestOfTheLine) {
    // A remark made of 2000 stars shows whether the tail of the line is copied as it is. Splitting
    // it into fields and joining them again could lose some.
    std::string remark;
    for (int i = 0; i < 2000; ++i)
        remark += "*";
    auto project = WithEntries("old.zmt*old.html*lib*1*0*1*7/3***" + remark + "\r\n" +
                               "p.zmt*custom.html**0\r\n");
    // The output name old.html was the default for old.zmt, so it follows the new name, without
    // the folder. In the second entry custom.html differs from the default p.html and is therefore
    // kept.
    ASSERT_TRUE(project->RenameFile("OLD.zmt", "pages\\new.zmt"));
    EXPECT_EQ(project->EntryLine(0), LString("pages\\new.zmt*new.html*lib*1*0*1*7/3***" + remark));
    // A chosen output name stays.
    ASSERT_TRUE(project->RenameFile("p.zmt", "q.zmt"));
    EXPECT_EQ(project->EntryLine(1), "q.zmt*custom.html**0");
    EXPECT_FALSE(project->Contains("old.zmt"));
    EXPECT_EQ(project->GetStartModule("pages\\new.zmt"), "lib");
    // The lookup by output name has to follow the rename as well.
    EXPECT_EQ(project->SourceForOutput("new.html"), "pages\\new.zmt");
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ProjectEntriesTest, RenamingRefusesTakingAnotherPagesName) {
    auto project = WithEntries("a.htm*a.htm**0\r\nb.html*b.html**0\r\nlogo.gif*logo.gif**0\r\n"
                               "pic.gif*pic.gif**0\r\nc.zmt*c.html**0\r\n");
    // b.htm has the same base name as b.html and both are HTML types, so the rename is refused and
    // the project stays unmodified.
    EXPECT_FALSE(project->RenameFile("a.htm", "b.htm"));
    EXPECT_FALSE(project->IsModified());
    // Macro sources are not of an HTML type, so the rule lets them pass.
    EXPECT_TRUE(project->RenameFile("c.zmt", "B.zmt"));
    // Renamed to the same base name (another kind of page, other folder): allowed.
    EXPECT_TRUE(project->RenameFile("b.html", "sub\\B.htm"));
    // The output name was still the default one, so it changes along with the file's new spelling
    // and extension.
    EXPECT_EQ(project->EntryLine(1), "sub\\B.htm*B.htm**0");
    // The rule is about HTML types only.
    EXPECT_TRUE(project->RenameFile("logo.gif", "pic.gif"));
    // An unknown old name adds the new one.
    EXPECT_TRUE(project->RenameFile("none.zmt", "fresh.zmt"));
    EXPECT_EQ(project->EntryLine(5), "fresh.zmt*fresh.html**0");
}

TEST_F(ProjectEntriesTest, ReplacingFindsTheLineWithoutRegardToCase) {
    auto project = WithEntries("a.zmt*a.html**0\r\nb.zmt*b.html**0\r\n");
    // The old line is given whole and not just by its path. Afterwards the new output name must
    // lead back to the source.
    project->ReplaceEntry("B.ZMT*B.HTML**0", "b.zmt*bee.html**0");
    EXPECT_EQ(project->EntryLine(1), "b.zmt*bee.html**0");
    EXPECT_EQ(project->SourceForOutput("bee.html"), "b.zmt");
    try {
        // A line that is not in the list is a caller's mistake and raises an assertion instead of
        // being added.
        project->ReplaceEntry("c.zmt", "d.zmt");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().ToStdString().rfind("Assertion failed: i>=0, file: Project", 0), 0u);
    }
}

TEST_F(ProjectEntriesTest, FieldsAnswerForTheFirstEntryOfAPath) {
    // The last entry repeats the first path in another case, and the first one answers. In the
    // second line the sixth field is the wrap flag and the seventh the position 35/4. The third
    // line has a path alone, so its other fields are empty.
    auto project = WithEntries("a.zmt*A.htm*start*1*0\r\nb.zmt*b.html**0*2*1*35/4\r\n"
                               "c.gif\r\nA.ZMT*second.html**0\r\n");
    EXPECT_EQ(project->FindEntry("A.zmt"), "a.zmt*A.htm*start*1*0");
    // For an unknown path the result is the default output name and not an entry line, so callers
    // cannot take it for proof that the entry exists.
    EXPECT_EQ(project->FindEntry("pages\\x.zmt"), "x.html");
    EXPECT_EQ(project->GetOutputName("a.zmt"), "A.htm");
    EXPECT_EQ(project->GetOutputName("c.gif"), "c.gif");
    EXPECT_EQ(project->GetOutputName("dir\\new.rm"), "new.html");
    EXPECT_EQ(project->GetStartModule("A.ZMT"), "start");
    EXPECT_EQ(project->GetStartModule("b.zmt"), "");
    EXPECT_TRUE(project->IsCompileAlways("a.zmt"));
    EXPECT_FALSE(project->IsCompileAlways("b.zmt"));
    EXPECT_FALSE(project->IsCompileAlways("missing.zmt"));
    EXPECT_FALSE(project->IsCompileDisabled("a.zmt"));
    EXPECT_TRUE(project->IsCompileDisabled("b.zmt"));
    bool wrap = false;
    LString position;
    project->GetEditorState("B.zmt", wrap, position);
    EXPECT_TRUE(wrap);
    EXPECT_EQ(position, "35/4");
    // The previous call left true and 35/4 in these variables. An entry without editor fields must
    // overwrite both rather than leave them.
    project->GetEditorState("c.gif", wrap, position);
    EXPECT_FALSE(wrap);
    EXPECT_EQ(position, "");
    // Output names compare exactly.
    EXPECT_EQ(project->SourceForOutput("A.htm"), "a.zmt");
    EXPECT_EQ(project->SourceForOutput("a.htm"), "");
    EXPECT_EQ(project->EntryPath(2), "c.gif");
    // Four entries have the indexes 0 to 3, so 4 is out of range and throws.
    EXPECT_THROW(project->EntryLine(4), Exception);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(ProjectEntriesTest, AFileNameWithAStarIsNotReadAsFields) {
    auto project = WithEntries("");
    // The name is no entry, so its default output name is the name itself. Read as fields, it
    // would yield name.gif.
    EXPECT_EQ(project->GetOutputName("odd*name.gif"), "odd*name.gif");
}

TEST_F(ProjectEntriesTest, SettingTheOutputNameKeepsTheOtherFields) {
    auto project = WithEntries("a.zmt*a.html*lib*1*0*0*1/1***remark\r\n");
    // The entry is found in any case, but the line keeps its stored spelling of the path. The old
    // output name must no longer lead to the source.
    EXPECT_TRUE(project->SetOutputName("A.ZMT", "sub\\a.html"));
    EXPECT_EQ(project->EntryLine(0), "a.zmt*sub\\a.html*lib*1*0*0*1/1***remark");
    EXPECT_EQ(project->SourceForOutput("sub\\a.html"), "a.zmt");
    EXPECT_EQ(project->SourceForOutput("a.html"), "");
    EXPECT_FALSE(project->SetOutputName("b.zmt", "b.html"));
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ProjectEntriesTest, AnUnsafeOutputNameIsRefusedBeforeItIsStored) {
    auto project = WithEntries("a.zmt*a.html*lib*0\r\n");
    // A "*" would split the line into other fields.
    for (const char* output : {"x*y.html", "..\\x.html", "\\x.html", "C:\\x.html"}) {
        // The check has to come before the line is touched: the unchanged entry and the clear
        // modified flag below show that nothing was stored halfway.
        EXPECT_THROW(project->SetOutputName("a.zmt", output), Exception) << output;
        EXPECT_THROW(project->AddFileAs("b.zmt", output), Exception) << output;
    }
    EXPECT_EQ(Entries(*project), std::vector<std::string>{"a.zmt*a.html*lib*0"});
    EXPECT_FALSE(project->IsModified());
    // An empty name means the default one.
    EXPECT_TRUE(project->SetOutputName("a.zmt", ""));
    EXPECT_EQ(project->GetOutputName("a.zmt"), "a.html");
}

TEST_F(ProjectEntriesTest, EditorStateGoesToTheExactPath) {
    auto project = WithEntries("Page.zmt*Page.html**0\r\nother.zmt\r\n");
    // Unlike the other lookups this one compares the path exactly, so page.zmt does not find
    // Page.zmt and nothing changes.
    project->SetEditorState("page.zmt", true, "1/1");
    EXPECT_FALSE(project->IsModified());
    project->SetEditorState("Page.zmt", true, "120/3");
    EXPECT_EQ(project->EntryLine(0), "Page.zmt*Page.html**0**1*120/3*");
    project->SetEditorState("Page.zmt", false, "0/0");
    EXPECT_EQ(project->EntryLine(0), "Page.zmt*Page.html**0**0*0/0*");
    project->SetEditorState("other.zmt", true, "5/0");
    // This line had no fields, so empty ones are put in until the wrap flag stands after the fifth
    // star.
    EXPECT_EQ(project->EntryLine(1), "other.zmt*****1*5/0*");
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ProjectEntriesTest, RemarksAreStoredAfterTheTenthStar) {
    auto project = WithEntries("a.zmt*a.html**0\r\n");
    // The entry is named by its whole line, not by its path.
    project->SetRemark("a.zmt*a.html**0", {"line one", "has * star"});
    const LString line = project->EntryLine(0);
    // Three stars are there already and seven are added, which makes ten before the text. Remark
    // lines are joined by the byte 1, and a star inside the remark does not split it when it is
    // read back.
    EXPECT_EQ(line, "a.zmt*a.html**0*******line one\x01has * star");
    const std::vector<LString> remark = project->GetRemark(line);
    ASSERT_EQ(remark.size(), 2u);
    EXPECT_EQ(remark[1], "has * star");
    EXPECT_EQ(project->GetOutputName("a.zmt"), "a.html");
}

TEST_F(ProjectEntriesTest, TheMainWindowHearsOnlyOfChanges) {
    auto project = WithEntries("a.zmt*a.html**0\r\n");
    // The project is unmodified already, so this call reports nothing. The three settings that
    // follow report true once between them, and the last call reports false.
    project->SetModified(false);
    project->SetLibrary("lib");
    project->SetSaveStyle(2);
    project->SetFtpConnections({"one"});
    project->SetModified(false);
    EXPECT_EQ(ui.modifiedStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(project->SaveStyle(), 2);
    EXPECT_EQ(project->FtpConnections(), std::vector<LString>{"one"});
}

} // namespace
