/*
 * Checks the rules by which a document is classified, located, watched on disk and reopened, and
 * the text forms in which a start argument or an open request travels. Path tests first set the
 * default folder through TProject::SetDefaultFolder, because relative names are resolved against
 * it. Settings written to the program folder take effect after LoadConfig, so a test that writes
 * them calls it before asking. Files live in the fixture's site folder, and the expected paths are
 * built from that folder rather than fixed.
 */
#include "project/DocumentRules.h"

#include "tests/project/ProjectFixture.h"

#include <gtest/gtest.h>

namespace {

class DocumentRulesTest : public ProjectTest {};

TEST_F(DocumentRulesTest, EachFileKindGetsItsDocumentClass) {
    struct Case {
        const char* name;
        DocumentKind kind;
    };
    // In dir.x\notes the dot belongs to the folder, so the name has no extension and falls back to
    // Text just as plain notes does. The upper case pairs show that an extension is compared
    // without regard to case.
    for (const Case c :
         {Case{"page.zmt", DocumentKind::Zimra}, Case{"PAGE.ZMT", DocumentKind::Zimra},
          Case{"a.html", DocumentKind::Html}, Case{"b.HTM", DocumentKind::Html},
          Case{"c.php", DocumentKind::Html}, Case{"lib.rm", DocumentKind::Module},
          Case{"LIB.RM", DocumentKind::Module}, Case{"s.css", DocumentKind::Css},
          Case{"n.txt", DocumentKind::Text}, Case{"notes", DocumentKind::Text},
          Case{"dir.x\\notes", DocumentKind::Text}})
        EXPECT_EQ(DocumentKindOf(c.name), c.kind) << c.name;
}

TEST_F(DocumentRulesTest, ANulInTheFirst8KBMakesAFileBinary) {
    EXPECT_TRUE(LooksLikeText(""));
    EXPECT_TRUE(LooksLikeText("<p>text</p>\r\n\xE0\xFF"));
    // The length of 16 is needed because the literal holds NUL bytes: a view made from the bare
    // pointer would end after the eight bytes before the first NUL and would then look like text.
    EXPECT_FALSE(LooksLikeText(std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    std::string late(TextProbeLength, 'a');
    late += '\0';
    // The NUL sits at index TextProbeLength, one past the probed range, so it goes unnoticed.
    // Moved to TextProbeLength - 1, the last probed byte, it makes the same file binary.
    EXPECT_TRUE(LooksLikeText(late));
    late[TextProbeLength - 1] = '\0';
    EXPECT_FALSE(LooksLikeText(late));
}

TEST_F(DocumentRulesTest, UntitledDocumentsNameTheirFilter) {
    EXPECT_TRUE(IsUntitledRequest("*.htm"));
    EXPECT_FALSE(IsUntitledRequest("*htm"));
    EXPECT_FALSE(IsUntitledRequest("page.htm"));
    EXPECT_EQ(UntitledExtension("*.js"), "js");
    // The HTML extensions share the HTMLFiles message as their description, while js is described
    // by its own upper case extension and the general word for files. The mask keeps the case the
    // caller gave, as HTML shows.
    EXPECT_EQ(UntitledFilter("htm"), MesName("HTMLFiles") + " (*.htm)|*.htm");
    EXPECT_EQ(UntitledFilter("HTML"), MesName("HTMLFiles") + " (*.HTML)|*.HTML");
    EXPECT_EQ(UntitledFilter("js"), "JS " + MesName("files") + " (*.js)|*.js");
}

TEST_F(DocumentRulesTest, NamesAreTheSameDocumentByTheirFullPathsInAnyCase) {
    // Page.ZMT has no folder and gets this one, which is why it can equal the full path of
    // page.zmt.
    TProject::SetDefaultFolder(site.ProgramPath());
    EXPECT_TRUE(SameDocument("Page.ZMT", site.ProgramPath("page.zmt")));
    EXPECT_TRUE(SameDocument("sub\\a.txt", "SUB\\A.TXT"));
    EXPECT_FALSE(SameDocument("a.txt", "b.txt"));
    EXPECT_EQ(DocumentFolder("a.txt"), site.ProgramPath());
}

TEST_F(DocumentRulesTest, ALibraryNameIsTakenFromTheLibraryFolder) {
    ScratchFolder lib;
    // The library folder comes from the LIB setting. A leading % selects it, so %menu.rm and
    // menu.rm are different documents although their file names agree.
    program.WriteConfig("LIB=" + lib.ProgramPath().ToStdString() + "\r\n");
    LoadConfig();
    TProject::SetDefaultFolder(site.ProgramPath());
    EXPECT_EQ(DocumentPath("%menu.rm"), lib.ProgramPath("menu.rm"));
    EXPECT_EQ(DocumentFolder("%menu.rm"), lib.ProgramPath());
    EXPECT_TRUE(SameDocument("%menu.rm", "%MENU.RM"));
    EXPECT_FALSE(SameDocument("%menu.rm", "menu.rm"));
}

TEST_F(DocumentRulesTest, AVanishedFileIsReportedOnceAndAChangeOnlyOnce) {
    site.Write("a.txt", "one");
    const LString path = site.ProgramPath("a.txt");
    platform::FileInfo info;
    ASSERT_TRUE(platform::Stat(path, info));
    // The state starts with the file's present time and not missing, so the first check finds
    // nothing to report.
    DocumentFileState state{info.writeTime, false};
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Unchanged);

    // The new time is 100 seconds older, so a check that looked for newer times would miss it.
    // Setting the time also avoids depending on the clock's resolution. The check stores the time
    // it saw, which is why the second call is Unchanged.
    ASSERT_TRUE(platform::SetWriteTime(path, platform::FileTime{info.writeTime.seconds - 100, 0}));
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Changed);
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Unchanged);

    // The missing flag is what keeps a deleted file from being reported at each check: the first
    // call sets it and the second stays silent.
    ASSERT_TRUE(platform::DeleteFile(path));
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Vanished);
    EXPECT_TRUE(state.missing);
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Unchanged);

    // A file that returns is Reappeared rather than Changed. That check clears the flag and takes
    // over the new write time, or the following one would report again.
    site.Write("a.txt", "back");
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Reappeared);
    EXPECT_FALSE(state.missing);
    EXPECT_EQ(CheckDocumentFile(path, state), FileCheck::Unchanged);
}

TEST_F(DocumentRulesTest, TheReopenListKeepsNineNewestLastAndSavesThem) {
    // Ten names go into a list of nine, so file0 drops out. Items runs from oldest to newest,
    // while ItemFor and Caption count from the newest, which is number 1.
    ReopenList list;
    for (int i = 0; i < 10; ++i)
        list.Add(LString("file") + LString(i));
    ASSERT_EQ(list.Items().size(), 9u);
    EXPECT_EQ(list.Items().front(), "file1");
    EXPECT_EQ(list.ItemFor(1), "file9");
    EXPECT_EQ(list.Caption(1), "&1 file9");
    // Adding a name that is already listed moves it to the newest place instead of storing it
    // twice, so the size stays nine.
    list.Add("file4");
    EXPECT_EQ(list.ItemFor(1), "file4");
    EXPECT_EQ(list.Items().size(), 9u);

    // There is no call to save above, so Add itself must have written the list. RE0 holds the
    // oldest entry and RE8 the newest, here file4 after its move.
    LoadConfig(); // what was saved
    ReopenList loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Items(), list.Items());
    const std::string config = program.ReadConfig();
    EXPECT_NE(config.find("RE0=file1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("RE8=file4\r\n"), std::string::npos) << config;
    EXPECT_EQ(config.find("RE9"), std::string::npos) << config;
}

TEST_F(DocumentRulesTest, ReopenPathsAreShortenedForTheMenu) {
    struct Case {
        const char* path;
        const char* shown;
    };
    // Leading folders give way to "..." first, and the trailing folders that fit are kept. If even
    // the bare name is too long it is cut: 27 characters and three dots make 30. In the last case
    // the name has 29 characters and fits, but not with its drive and dots, so the folder goes
    // entirely.
    for (const Case c :
         {Case{"C:\\Documents and Settings\\User\\Projects\\site\\index.zmp",
               "C:\\...\\Projects\\site\\index.zmp"},
          Case{"C:\\site\\index.zmp", "C:\\site\\index.zmp"},
          Case{"averyveryverylongfilenamewithoutfolders.txt", "averyveryverylongfilenamewi..."},
          Case{"C:\\a\\averyveryverylongfilenamewithoutf.txt", "averyveryverylongfilenamewi..."},
          Case{"C:\\a\\averyveryverylongfilename.txt", "averyveryverylongfilename.txt"}}) {
        const LString shown = ReopenList::Shorten(c.path);
        EXPECT_EQ(shown, c.shown) << c.path;
        EXPECT_LE(shown.Length(), ReopenList::ShortLength) << c.path;
    }
}

TEST_F(DocumentRulesTest, TheStartPathIsResolvedAgainstTheStartFolder) {
    site.Write("page.zmt", "x");
    site.Write("Index.zmp", "x");
    const LString start = site.ProgramPath();
    // Blanks around the argument are dropped. A name found on disk takes its stored spelling,
    // while a name without an extension keeps its own spelling and gets .ZMP whether or not that
    // project exists, as index and new show.
    EXPECT_EQ(StartPathFromArgument(" page.zmt ", start), site.ProgramPath("page.zmt"));
    EXPECT_EQ(StartPathFromArgument("PAGE.ZMT", start), site.ProgramPath("page.zmt"));
    EXPECT_EQ(StartPathFromArgument("index", start), site.ProgramPath("index.ZMP"));
    EXPECT_EQ(StartPathFromArgument("new", start), site.ProgramPath("new.ZMP"));
    EXPECT_EQ(StartPathFromArgument("*", start), "");
    EXPECT_EQ(StartPathFromArgument("", start), "");
    // A full path ignores the start folder.
    EXPECT_EQ(StartPathFromArgument(site.ProgramPath("page.zmt"), "\\elsewhere"),
              site.ProgramPath("page.zmt"));

    LString path, folder;
    // Splitting must undo StartRequest even when the path is empty, as the folder still has to
    // arrive.
    SplitStartRequest(StartRequest("\\a\\b.zmt", "\\start"), path, folder);
    EXPECT_EQ(path, "\\a\\b.zmt");
    EXPECT_EQ(folder, "\\start");
    SplitStartRequest(StartRequest("", "\\start"), path, folder);
    EXPECT_EQ(path, "");
    EXPECT_EQ(folder, "\\start");
}

TEST_F(DocumentRulesTest, TheHandOverMessageCarriesFolderAndNameThroughSpaces) {
    // Both parts contain blanks, so the split has to be at the blank that follows the folder's
    // closing backslash. The refused messages below lack a name, a rooted folder, that blank or
    // the exact upper case keyword.
    const LString message = HandOverMessage("\\home\\u\\my site\\a page.html");
    EXPECT_EQ(message, "OPEN \\home\\u\\my site\\ a page.html\n");
    LString path;
    ASSERT_TRUE(ParseHandOverMessage(message.View(), path));
    EXPECT_EQ(path, "\\home\\u\\my site\\a page.html");
    for (const char* bad : {"", "OPEN", "OPEN \n", "OPEN \\home\\u\\\n", "open \\a\\ b.html\n",
                            "OPEN relative\\ b.html\n", "OPEN \\a\\b.html\n"})
        EXPECT_FALSE(ParseHandOverMessage(bad, path)) << bad;
    EXPECT_TRUE(IsHandedOver("\\a\\page.html"));
    EXPECT_FALSE(IsHandedOver("\\a\\site.ZMP"));
    EXPECT_FALSE(IsHandedOver(""));
}

} // namespace
