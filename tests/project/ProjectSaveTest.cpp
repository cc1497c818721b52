/*
 * Checks what saving does to the files in a project's folder: the text written, the backup beside
 * it, and the state left when a save fails. Apart from the first save of a new project, the tests
 * start from a project opened from Original with c.css added or its FTP records changed as well.
 * Failures are forced through replaced file operations or through permissions. Afterwards the
 * tests compare the real files and the modified flag, since a failed save must leave both as they
 * were.
 */
#include "tests/project/ProjectFixture.h"

#include "base/Errors.h"
#include "platform/FileOps.h"
#include "tests/support/FailingFileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings stand between the two entries on purpose, so that saving has to move them.
const char* const Original = "b.zmt*b.html**0\r\n*DST=out\r\n*SaveStyle=0\r\n*FTP0=x\r\n"
                             "a.zmt*a.html**0\r\n";
const char* const Saved = "b.zmt*b.html**0\r\na.zmt*a.html**0\r\nc.css*c.css**0\r\n*DST=out\r\n"
                          "*SaveStyle=0\r\n*FTP0=x\r\n";

class ProjectSaveTest : public ProjectTest {
protected:
    // Returns a project that already differs from its file, so a save has something to write and a
    // failed one has a modified flag to keep.
    std::unique_ptr<TProject> OpenChanged() {
        site.Write("proj/site.zmp", Original);
        site.Write("proj/out/.keep", "");
        auto project = Open("proj/site.zmp");
        project->AddFile("c.css");
        return project;
    }
    std::vector<std::string> Folder() const { return site.List("proj"); }
};

TEST_F(ProjectSaveTest, SavingWritesEntriesThenSettingsAndKeepsTheOldFileAsBak) {
    auto project = OpenChanged();
    project->SaveProject();
    EXPECT_EQ(site.Read("proj/site.zmp"), Saved);
    EXPECT_EQ(site.Read("proj/site.zmp.bak"), Original);
    EXPECT_FALSE(project->IsModified());
    // The three reports come from opening, from AddFile and from the save.
    EXPECT_EQ(ui.modifiedStates, (std::vector<bool>{false, true, false}));
    // The saved file opens to the same project.
    const auto again = Open("proj/site.zmp");
    EXPECT_EQ(Entries(*again), Entries(*project));
    EXPECT_EQ(again->FtpConnections(), project->FtpConnections());
    project->SaveIfModified(); // nothing to do
    // A needless save would have replaced the backup with the text of Saved.
    EXPECT_EQ(site.Read("proj/site.zmp.bak"), Original);
    project->SetSaveStyle(1);
    project->SaveIfModified();
    // Each real save moves the backup on by one, so it now holds the text of the save before.
    EXPECT_EQ(site.Read("proj/site.zmp.bak"), Saved);
}

TEST_F(ProjectSaveTest, ARecordAfterAnEmptyOneIsDroppedAsTheNextLoadWould) {
    auto project = OpenChanged();
    project->SetFtpConnections({"one", "", "three"});
    project->SaveProject();
    // The list in memory is cut as well, so the open project agrees with what its file will give.
    EXPECT_EQ(project->FtpConnections(), std::vector<LString>{"one"});
    EXPECT_EQ(Open("proj/site.zmp")->FtpConnections(), std::vector<LString>{"one"});
}

TEST_F(ProjectSaveTest, AFirstSaveMakesNoBackup) {
    site.Write("default/.keep", "");
    site.Write("new/.keep", "");
    // A project without a name starts in the default folder, and its first save asks for a file
    // through the save dialog, answered here by saveAnswer.
    TProject::SetDefaultFolder(Path("default"));
    ui.saveAnswer = Path("new/first.zmp");
    TProject project{LString()};
    project.SaveProject();
    EXPECT_EQ(site.List("new"), (std::vector<std::string>{".keep", "SITE", "first.zmp"}));
}

TEST_F(ProjectSaveTest, AFailureAtAnyStepLeavesTheOldFileAndNamesIt) {
    std::string before = Original;
    int failures = 0;
    // Round n makes the n-th file operation fail, and the loop ends with the first round in which
    // none does. If a save takes 8 operations, rounds 1 to 8 fail and round 9 succeeds.
    for (int failAt = 1;; ++failAt) {
        // Puts the old text back for every round. The backup stays from the round before, so from
        // round 2 on the save also has to cope with an existing site.zmp.bak.
        site.Write("proj/site.zmp", before);
        site.Write("proj/out/.keep", "");
        auto project = Open("proj/site.zmp");
        project->AddFile("c.css");
        bool failed = false;
        int operations = 0;
        {
            // The block ends the replacement before the checks, so the save further down runs on
            // the real operations again.
            FailingFileOps ops(failAt);
            platform::ScopedFileOps scope(ops);
            try {
                project->SaveProject();
            } catch (const EDos& e) {
                failed = true;
                ++failures;
                EXPECT_NE(e.Message().ToStdString().find(project->FilePath().ToStdString()),
                          std::string::npos)
                    << e.Message().ToStdString();
            }
            operations = ops.Count();
        }
        const std::string now = site.Read("proj/site.zmp");
        if (!failed) {
            EXPECT_EQ(now, Saved);
            EXPECT_FALSE(project->IsModified());
        } else if (failAt == operations && now == Saved) {
            // Only the final sync of the folder failed; the new file stands.
        } else {
            EXPECT_EQ(now, before) << "failing operation " << failAt;
            EXPECT_TRUE(project->IsModified()) << "failing operation " << failAt;
        }
        // No temporary file is left, and the next save works.
        for (const std::string& name : Folder())
            EXPECT_TRUE(name == "site.zmp" || name == "site.zmp.bak" || name == "out")
                << name << " after failing operation " << failAt;
        project->SaveProject();
        EXPECT_EQ(site.Read("proj/site.zmp"), Saved);
        // The failing number was beyond the last operation of this save, so every step has had its
        // turn.
        if (failAt > operations)
            break;
    }
    // Temporary file, write, sync, close, backup link and rename, folder sync.
    EXPECT_GE(failures, 6);
}

// Renaming over a file needs write permission on the folder, not on the file, so the system alone
// would let a new file replace a read-only one. The save itself has to refuse, and before it makes
// a backup.
TEST_F(ProjectSaveTest, AReadOnlyProjectFileIsLeftAsItIs) {
    auto project = OpenChanged();
    ::chmod(site.Native("proj/site.zmp").c_str(), 0444);
    try {
        project->SaveProject();
        FAIL();
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorAccessDenied);
        EXPECT_NE(e.Message().ToStdString().find(project->FilePath().ToStdString()),
                  std::string::npos);
    }
    EXPECT_EQ(site.Read("proj/site.zmp"), Original);
    EXPECT_FALSE(site.Exists("proj/site.zmp.bak"));
    EXPECT_TRUE(project->IsModified());
}

// A folder where nothing may be created, as a read-only folder refuses.
class NoNewFiles : public platform::FileOps {
    // Opening existing files still works; only calls that may create one fail, with errno set as
    // the system would set it.
    int Open(const char* path, int flags, mode_t mode) override {
        if (flags & O_CREAT) {
            errno = EACCES;
            return -1;
        }
        return FileOps::Open(path, flags, mode);
    }
    int Link(const char*, const char*) override {
        errno = EACCES;
        return -1;
    }
};

TEST_F(ProjectSaveTest, AFolderThatRefusesNewFilesLeavesTheProjectFile) {
    auto project = OpenChanged();
    NoNewFiles ops;
    // Installed after the project is open, so the refusal strikes the save alone.
    platform::ScopedFileOps scope(ops);
    EXPECT_THROW(project->SaveProject(), EDos);
    EXPECT_EQ(site.Read("proj/site.zmp"), Original);
    // Neither a temporary file nor a backup may be left behind.
    EXPECT_EQ(Folder(), (std::vector<std::string>{"out", "site.zmp"}));
}

TEST_F(ProjectSaveTest, AReadOnlyFolderLeavesTheProjectFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    auto project = OpenChanged();
    ::chmod(site.Native("proj").c_str(), 0555);
    try {
        project->SaveProject();
        FAIL();
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorAccessDenied);
        EXPECT_NE(e.Message().ToStdString().find(project->FilePath().ToStdString()),
                  std::string::npos);
    }
    ::chmod(site.Native("proj").c_str(), 0755);
    EXPECT_EQ(site.Read("proj/site.zmp"), Original);
}

} // namespace
