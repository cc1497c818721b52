/*
 * Checks what CleanDestination deletes and, above all, what it must leave. The tests write a
 * project file whose entries name a source and an output, open it, put files on disk and clean.
 * Outputs found in the destination go, while sources, library files, the project file and folders
 * stay. An output name that leads outside, or a destination that is the project folder itself,
 * ends the cleaning with an exception before anything is deleted. The last test checks the folder
 * comparison on its own.
 */
#include "tests/project/ProjectFixture.h"

#include "base/Errors.h"
#include "common/Messages.h"
#include "project/FolderIdentity.h"

#include <unistd.h>

namespace {

class CleanDestinationTest : public ProjectTest {
protected:
    // Rewrites the project file on every call, with the destination after the entries, so the
    // caller ends each entry with its own line break. The out folder is made first, so it exists
    // when the project is opened.
    std::unique_ptr<TProject> Project(const std::string& lines, const std::string& destination) {
        site.Write("proj/site.zmp", lines + "*DST=" + destination + "\r\n");
        site.Write("proj/out/.keep", "");
        return Open("proj/site.zmp");
    }
    // Gives an empty string when nothing was thrown, so a search for some text in the message also
    // fails if the exception did not come.
    static std::string MessageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message().ToStdString();
        }
        return std::string();
    }
};

TEST_F(CleanDestinationTest, DeletesEveryEntrysOutputAndNothingElse) {
    // The entry a.zmt*a.html**0 has the source a.zmt and the output a.html. In empty.css* the
    // output is left empty, so the source's own name counts. gone.html is never written, so a
    // missing output must not stop the rest, and sub is the name of a folder.
    auto project = Project("a.zmt*a.html**0\r\nimg\\Logo.GIF*Images\\Logo.GIF**0\r\n"
                           "gone.zmt*gone.html**0\r\nempty.css*\r\nfolder.zmt*sub**0\r\n",
                           "out");
    site.Write("proj/out/a.html", "page");
    site.Write("proj/out/images/logo.gif", "GIF89a"); // found without regard to case
    site.Write("proj/out/empty.css", "its field 2 is empty: the default name counts");
    site.Write("proj/out/sub/inner.html", "a folder is not deleted");
    site.Write("proj/out/other.html", "not an output");
    project->CleanDestination();
    EXPECT_FALSE(site.Exists("proj/out/a.html"));
    EXPECT_FALSE(site.Exists("proj/out/images/logo.gif"));
    // Only the file goes; the folder it leaves empty stays.
    EXPECT_TRUE(site.Exists("proj/out/images"));
    EXPECT_FALSE(site.Exists("proj/out/empty.css"));
    EXPECT_TRUE(site.Exists("proj/out/sub/inner.html"));
    EXPECT_TRUE(site.Exists("proj/out/other.html"));
}

TEST_F(CleanDestinationTest, NeverDeletesASourceOrTheProjectFile) {
    // The destination is the parent of the project folder, so outputs can
    // name the project's own files.
    auto project = Project("pages\\a.zmt*proj\\pages\\a.zmt**0\r\n"
                           "b.gif*proj\\b.gif**0\r\n"
                           "c.zmt*proj\\site.zmp**0\r\n"
                           "d.zmt*proj\\link.html**0\r\n"
                           "e.zmt*e.html**0\r\n",
                           "..");
    // With the destination one folder up, the output proj\pages\a.zmt is the first entry's own
    // source. The third entry's output is the project file in the same way.
    site.Write("proj/pages/a.zmt", "source");
    site.Write("proj/b.gif", "source");
    ASSERT_EQ(::symlink("pages/a.zmt", site.Native("proj/link.html").c_str()), 0);
    site.Write("e.html", "output");
    project->CleanDestination();
    EXPECT_EQ(site.Read("proj/pages/a.zmt"), "source");
    EXPECT_EQ(site.Read("proj/b.gif"), "source");
    EXPECT_TRUE(site.Exists("proj/site.zmp"));
    EXPECT_TRUE(site.Exists("proj/link.html")); // it leads to a source
    // An ordinary output in the same project is still deleted, so protected files are passed over
    // one by one and do not stop the run.
    EXPECT_FALSE(site.Exists("e.html"));
}

TEST_F(CleanDestinationTest, NeverDeletesALibrarySourceInTheDestination) {
    // The library folder is the destination, so outputs can name its files.
    program.WriteConfig("LIB=" + Path("proj/out").ToStdString() + "\r\n");
    LoadConfig();
    auto project = Project("%lib.rm*%lib.rm**0\r\nx.zmt*%TAGS.RM**0\r\n%tags.rm*tags.html**0\r\n"
                           "y.zmt*y.html**0\r\n",
                           "out");
    site.Write("proj/out/%lib.rm", "library source");
    // The second entry's output is %TAGS.RM and the third entry's source is %tags.rm. They are one
    // file on disk, so the protection has to hold across the difference in case.
    site.Write("proj/out/%tags.rm", "library source");
    site.Write("proj/out/y.html", "output");
    project->CleanDestination();
    EXPECT_EQ(site.Read("proj/out/%lib.rm"), "library source");
    EXPECT_EQ(site.Read("proj/out/%tags.rm"), "library source");
    EXPECT_FALSE(site.Exists("proj/out/y.html"));
}

TEST_F(CleanDestinationTest, AnOutputNameThatLeavesTheDestinationStopsBeforeAnyDeletion) {
    auto project = Project("a.zmt*a.html**0\r\nevil.zmt*..\\victim.txt**0\r\n", "out");
    site.Write("proj/out/a.html", "page");
    // Opening the project shows no message about the bad name; it is reported when the destination
    // is cleaned.
    EXPECT_TRUE(ui.boxes.empty());
    site.Write("proj/victim.txt", "precious");
    const std::string message = MessageOf([&] { project->CleanDestination(); });
    EXPECT_NE(message.find("..\\victim.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("evil.zmt"), std::string::npos) << message;
    // a.html is a proper output and comes first in the project, yet it survives, so the names have
    // to be checked before the first deletion.
    EXPECT_TRUE(site.Exists("proj/out/a.html"));
    EXPECT_EQ(site.Read("proj/victim.txt"), "precious");
    // Besides rooted names and names with a colon, this covers one that only leaves after a
    // detour: sub\..\..\x enters sub, returns to out and ends beside it in proj.
    for (const char* output : {"\\etc\\x", "C:\\x", "a:b", "sub\\..\\..\\x"}) {
        auto loaded = Project(std::string("evil.zmt*") + output + "**0\r\n", "out");
        const std::string refused = MessageOf([&] { loaded->CleanDestination(); });
        EXPECT_NE(refused.find(output), std::string::npos) << output << ": " << refused;
    }
}

TEST_F(CleanDestinationTest, RefusesWhenTheDestinationIsTheProjectFolderInAnySpelling) {
    site.Write("elsewhere/.keep", "");
    ASSERT_EQ(::symlink(site.Native("proj").c_str(), site.Native("elsewhere/alias").c_str()), 0);
    const std::string absolute = Path("proj").ToStdString();
    // Relative spellings start from the project folder, and an empty one means that folder. The
    // form ending in \sub\.. has to collapse although proj has no folder sub, and the alias is a
    // link that leads back to proj.
    for (const std::string& destination :
         {std::string(), std::string("."), std::string(".\\"), std::string("..\\proj"),
          std::string("..\\PROJ\\"), absolute, absolute + "\\", absolute + "\\sub\\..",
          Path("elsewhere/alias").ToStdString(), std::string("..\\elsewhere\\alias")}) {
        // The entry's output is the project file, so a cleaning that went ahead would put that
        // very file at stake.
        auto project = Project("a.zmt*site.zmp**0\r\n", destination);
        EXPECT_EQ(MessageOf([&] { project->CleanDestination(); }), Mes(82).ToStdString())
            << destination;
        EXPECT_THROW(project->CheckDestinationNotProjectFolder(), Exception) << destination;
        EXPECT_TRUE(site.Exists("proj/site.zmp")) << destination;
    }
    auto apart = Project("a.zmt*a.html**0\r\n", "out");
    EXPECT_NO_THROW(apart->CheckDestinationNotProjectFolder());
}

TEST(IsSameFolderTest, ComparesOnDiskOrByTheAbsoluteForm) {
    ScratchFolder temp;
    temp.Write("a/b/.keep", "");
    // The link's target is relative to the folder that holds the link, so it leads to a.
    ASSERT_EQ(::symlink("a", temp.Native("link").c_str()), 0);
    const LString root = temp.ProgramPath();
    EXPECT_TRUE(IsSameFolder(root + "\\a", root + "\\a\\"));
    EXPECT_TRUE(IsSameFolder(root + "\\a", root + "\\A"));
    EXPECT_TRUE(IsSameFolder(root + "\\a", root + "\\a\\b\\.."));
    EXPECT_TRUE(IsSameFolder(root + "\\a", root + "\\link"));
    EXPECT_FALSE(IsSameFolder(root + "\\a", root + "\\a\\b"));
    // Missing folders compare by their text.
    EXPECT_TRUE(IsSameFolder(root + "\\none", root + "\\NONE\\"));
    // No disk is needed here: x\.. is removed from the text and case is ignored, so both come to
    // the same path.
    EXPECT_TRUE(IsSameFolder("Q:\\Site", "q:\\site\\x\\.."));
    EXPECT_FALSE(IsSameFolder(root + "\\none", root + "\\other"));
}

} // namespace
