/*
 * Checks how program paths, written with backslashes and in whatever case, are matched to the
 * names on disk while a FolderListingScope is alive. The tests fill a scratch folder, open the
 * scope, and then mix lookups with changes made either through the platform functions or directly
 * on disk by the scratch folder. A lookup made before a change matters as much as the one after
 * it, since it gives the scope something that could go stale.
 */
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace platform;

class FolderListingsTest : public ::testing::Test {
protected:
    ScratchFolder temp;
    LString Path(const char* relative) const { return temp.ProgramPath() + "\\" + relative; }
    // The native spelling found for a program path, relative to the folder.
    std::string Resolved(const char* relative) const {
        // Cuts off the scratch folder's native path and one separator, so /t/s/Pages/x.html under
        // /t/s becomes Pages/x.html.
        return NativePath(Path(relative)).substr(temp.Native().size() + 1);
    }
    // A change by another program shows in the folder's change time, whose
    // clock ticks only every few milliseconds.
    static void LetTheClockTick() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
};

TEST_F(FolderListingsTest, LookupsFindWhatTheDiskHoldsAfterTheEdgesOwnChanges) {
    temp.Write("Pages/Index.HTML", "old");
    const FolderListingScope scope;
    EXPECT_EQ(Resolved("pages\\index.html"), "Pages/Index.HTML");
    // A name without a match keeps the caller's spelling, while its folder still takes the one on
    // disk.
    EXPECT_EQ(Resolved("pages\\new.html"), "Pages/new.html");

    ASSERT_TRUE(WriteFileAtomic(Path("pages\\NEW.html"), "n"));
    // The same lookup found nothing before the write, so that answer must not be repeated here.
    EXPECT_EQ(Resolved("pages\\new.html"), "Pages/NEW.html");
    ASSERT_TRUE(DeleteFile(Path("pages\\index.html")));
    EXPECT_EQ(Resolved("pages\\index.html"), "Pages/index.html");
    ASSERT_TRUE(MoveFile(Path("pages\\new.html"), Path("pages\\Moved.html")));
    EXPECT_EQ(Resolved("pages\\NEW.html"), "Pages/NEW.html");
    EXPECT_EQ(Resolved("pages\\moved.HTML"), "Pages/Moved.html");
    ASSERT_TRUE(CreateFolder(Path("pages\\Sub")));
    EXPECT_EQ(Resolved("pages\\SUB\\x.html"), "Pages/Sub/x.html");
    ASSERT_TRUE(RemoveFolder(Path("pages\\sub")));
    EXPECT_EQ(Resolved("pages\\SUB\\x.html"), "Pages/SUB/x.html");
    // The case-insensitive writes landed on the files that were there.
    EXPECT_EQ(temp.List("Pages"), (std::vector<std::string>{"Moved.html"}));
}

TEST_F(FolderListingsTest, ChangesByOtherProgramsAreSeen) {
    temp.Write("site/a.txt", "a");
    const FolderListingScope scope;
    EXPECT_EQ(Resolved("site\\B.TXT"), "site/B.TXT");
    // The lookup above has just read the folder. Without the pause the outside write could fall
    // into the same clock tick and leave the change time as it was.
    LetTheClockTick();
    temp.Write("site/b.txt", "written by another program");
    EXPECT_EQ(Resolved("site\\B.TXT"), "site/b.txt");
    LetTheClockTick();
    std::filesystem::remove(temp.Native("site/b.txt"));
    EXPECT_EQ(Resolved("site\\B.TXT"), "site/B.TXT");
    // Also between the edge's own changes.
    LetTheClockTick();
    temp.Write("site/C.txt", "c");
    // The program's own write follows an outside one directly. Accounting for d.txt must not make
    // the listing pass for current and hide C.txt.
    ASSERT_TRUE(WriteFileAtomic(Path("site\\d.txt"), "d"));
    EXPECT_EQ(Resolved("site\\c.TXT"), "site/C.txt");
}

TEST_F(FolderListingsTest, ManyNewFilesInOneFolderStayDistinct) {
    temp.Write("out/.keep", "");
    const FolderListingScope scope;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "page" + std::to_string(i) + ".html";
        ASSERT_TRUE(WriteFileAtomic(Path(("out\\" + name).c_str()), name)) << i;
        ASSERT_TRUE(WriteFileAtomic(Path(("OUT\\" + name).c_str()), name + " again")) << i;
    }
    // The second write of each pair, through OUT, replaces the first, so there are 300 pages and
    // .keep.
    EXPECT_EQ(temp.List("out").size(), 301u);
    EXPECT_EQ(temp.Read("out/page7.html"), "page7.html again");
}

TEST_F(FolderListingsTest, WithoutAScopeNothingIsKept) {
    temp.Write("x/a.txt", "a");
    {
        const FolderListingScope scope;
        EXPECT_EQ(Resolved("x\\B.txt"), "x/B.txt");
    }
    temp.Write("x/b.txt", "b"); // no pause: nothing may be remembered
    EXPECT_EQ(Resolved("x\\B.txt"), "x/b.txt");
}

} // namespace
