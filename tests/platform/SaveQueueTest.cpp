// Batched safe saves: what the program sees while saves are pending, and the
// old-or-new rule whatever step fails.

#include "platform/SaveQueue.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

class SaveQueueTest : public ::testing::Test {
protected:
    ScratchFolder temp;
    LString Path(const std::string& relative) const {
        return temp.ProgramPath() + "\\" + LString(relative);
    }
};

TEST_F(SaveQueueTest, TheProgramSeesEverySaveItMadeBeforeTheBatchIsCommitted) {
    temp.Write("page.html", "old page");
    temp.Write("image.src", "image bytes");
    // A fixed time far in the past shows that the copy took its time from the source, as a freshly
    // written file would carry the present one.
    ASSERT_TRUE(SetWriteTime(Path("image.src"), FileTime{1000000000, 0}));
    SaveQueue saves;
    ASSERT_TRUE(saves.WriteFile(Path("page.html"), "new page"));
    ASSERT_TRUE(saves.WriteFile(Path("sub.html"), "new file"));
    ASSERT_TRUE(saves.CopyFile(Path("image.src"), Path("image.gif")));

    LString text;
    // This read goes through the ordinary platform function and not through the queue, so the
    // pending save must show there before Finish is called.
    ASSERT_TRUE(ReadWholeFile(Path("page.html"), text));
    EXPECT_EQ(text.ToStdString(), "new page");
    FileInfo info;
    ASSERT_TRUE(Stat(Path("image.gif"), info));
    EXPECT_EQ(info.writeTime.seconds, 1000000000);
    // A differently-cased name reaches the new file too.
    ASSERT_TRUE(ReadWholeFile(Path("SUB.HTML"), text));
    EXPECT_EQ(text.ToStdString(), "new file");
    EXPECT_TRUE(saves.Finish());
    EXPECT_EQ(temp.List(),
              (std::vector<std::string>{"image.gif", "image.src", "page.html", "sub.html"}));
}

TEST_F(SaveQueueTest, AListingShowsPendingFilesAndAFullBatchIsCommitted) {
    {
        SaveQueue saves(2);
        ASSERT_TRUE(saves.WriteFile(Path("a.html"), "a"));
        const std::vector<LString> names = ListNames(temp.ProgramPath(), LString("*.html"), {});
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].ToStdString(), "a.html");
        // Two saves fill the batch; the files are in place without a look.
        ASSERT_TRUE(saves.WriteFile(Path("b.html"), "b"));
        // The batch holds two saves. The listing has already put a.html in place, so b.html and
        // c.html are the two that fill it.
        ASSERT_TRUE(saves.WriteFile(Path("c.html"), "c"));
        EXPECT_EQ(temp.Read("c.html"), "c");
        // The last one is put in place when the queue ends.
        ASSERT_TRUE(saves.WriteFile(Path("d.html"), "d"));
    }
    EXPECT_EQ(temp.Read("d.html"), "d");
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"a.html", "b.html", "c.html", "d.html"}));
}

TEST_F(SaveQueueTest, ARefusedTargetFailsAtOnceNamingIt) {
    temp.Write("locked.html", "kept");
    // Replacing a file by rename needs rights on the folder only, so a read-only target has to be
    // refused by looking at the file itself.
    ASSERT_EQ(::chmod(temp.Native("locked.html").c_str(), 0444), 0);
    SaveQueue saves;
    EXPECT_FALSE(saves.WriteFile(Path("locked.html"), "new"));
    EXPECT_EQ(LastError(), ErrorAccessDenied);
    EXPECT_EQ(saves.FailedPath().ToStdString(), Path("locked.html").ToStdString());
    // The refused save was not queued, so Finish has nothing that could fail.
    EXPECT_TRUE(saves.Finish());
    EXPECT_EQ(temp.Read("locked.html"), "kept");
}

// Repeats the same three saves, letting the first file operation fail, then the second, and so on.
// The loop ends with the run that needs fewer operations than failAt, because then no operation
// was left to fail and every step has had its turn.
TEST_F(SaveQueueTest, EveryFileIsOldOrNewWhateverStepFails) {
    const std::vector<std::string> names = {"one.html", "two.html", "three.html"};
    for (int failAt = 1;; ++failAt) {
        // An earlier round may have left new contents behind, so each round restores the same
        // start: two old files and no three.html.
        temp.Write("one.html", "old one");
        temp.Write("two.html", "old two");
        ::unlink(temp.Native("three.html").c_str());
        bool saved = true;
        LString failedPath;
        int operations;
        {
            // The order of these three matters. They are destroyed in reverse, so the queue ends
            // while the failing operations are still in force, and ops outlives both of its users.
            FailingFileOps ops(failAt);
            ScopedFileOps scope(ops);
            SaveQueue saves;
            // After the first failure the remaining files are skipped and Finish is not called, so
            // failedPath keeps the target that failed first.
            for (const std::string& name : names)
                if (saved && !saves.WriteFile(Path(name), "new " + name)) {
                    saved = false;
                    failedPath = saves.FailedPath();
                }
            if (saved && !saves.Finish()) {
                saved = false;
                failedPath = saves.FailedPath();
            }
            // Counted while the queue still exists, so whatever its destructor does is not
            // included.
            operations = ops.Count();
        }
        // The files are examined after the queue is gone, which covers its clean-up as well.
        for (const std::string& name : names) {
            const bool present = temp.Exists(name);
            const std::string now = present ? temp.Read(name) : std::string();
            // A run can succeed although one operation failed. Success then promises that all
            // three files are new.
            if (saved) {
                EXPECT_EQ(now, "new " + name) << "failing operation " << failAt;
                continue;
            }
            // The first three letters rebuild the old text, so one.html gives "old one".
            // three.html did not exist, and a missing file reads as an empty string here.
            const std::string old = name == "three.html" ? "" : "old " + name.substr(0, 3);
            EXPECT_TRUE(now == old || now == "new " + name)
                << "failing operation " << failAt << ": " << name << " holds " << now;
        }
        if (!saved) {
            // The path reported must be a target as the program spelled it, not some working file
            // used on the way.
            const std::string failed = failedPath.ToStdString();
            EXPECT_TRUE(failed == Path("one.html").ToStdString() ||
                        failed == Path("two.html").ToStdString() ||
                        failed == Path("three.html").ToStdString())
                << "failing operation " << failAt << ": " << failed;
        }
        if (operations < failAt) {
            EXPECT_TRUE(saved);
            break;
        }
    }
}

} // namespace
