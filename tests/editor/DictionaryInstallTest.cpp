/*
 * Runs dictionary installation in a scratch program folder, with small shell scripts as installers
 * and a recording interface that supplies the answers. Control goes from a found or picked file
 * through the question naming it to the script, which leaves Voc.tmp; that becomes Voc.dat
 * directly, or after a three-way question when a vocabulary already exists. Files and answers must
 * be set before Install is called, and the tests then compare the files and the boxes shown.
 */
#include "editor/DictionaryInstall.h"

#include "editor/Vocabulary.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/RecordingUi.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A program folder with messages, an installer script and the answers of a
// recording interface (questions: `answer`; Yes/No/Cancel: `threeWay`).
class DictionaryUi : public RecordingUi {
public:
    // Yes merges the two vocabularies, No replaces the old one and Cancel leaves it as it was.
    int threeWay = MessageBoxFlags::IdYes;
    int MessageBox(const LString& text, const LString&, unsigned) override {
        questions.push_back({text.ToStdString(), false});
        return threeWay;
    }
};

class DictionaryInstallTest : public ::testing::Test {
protected:
    DictionaryInstallTest() {
        program.LoadMessageFile(
            "77=no vocabulary came\r\n78=merge?\r\n79=installed\r\n"
            "81=stopped\r\nDictRun=Run %1?\r\nDictNotProgram=%1 is no program\r\n");
        program.WriteConfig("");
        LoadConfig();
        SetUi(&ui);
    }
    // The interface pointer is reset here because the ui member is destroyed right after this
    // body.
    ~DictionaryInstallTest() override {
        VocShutdown();
        SetUi(nullptr);
    }
    void WriteInstaller(const std::string& name, const std::string& script) {
        program.folder.Write(name, script);
        // Without the execute permission the system would refuse to start the script.
        std::filesystem::permissions(program.folder.Native(name),
                                     std::filesystem::perms::owner_all);
    }
    // The first callback stands in for the file dialog; an empty picked means that it was
    // cancelled.
    bool Install() {
        return InstallDictionary([this] { return picked; }, [this] { ++polls; });
    }
    std::string Read(const std::string& name) const { return program.folder.Read(name); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const RecordingUi::Box& box : ui.boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Voc.tmp is a relative name, so it lands in the folder the script is started in. The doubled
    // backslashes leave the line ends for the shell's printf to produce.
    static constexpr const char* Writer =
        "#!/bin/sh\nprintf 'chars=xy\\r\\nzeta\\r\\nalpha\\r\\n' > Voc.tmp\n";
    ProgramFolder program;
    DictionaryUi ui;
    LString picked;
    int polls = 0;
};

TEST_F(DictionaryInstallTest, TheFoundInstallerRunsOnlyAfterAYesNamingIt) {
    // This name is found without a pick: picked stays empty throughout the test.
    WriteInstaller("ZIMRAVoc.dat", Writer);
    ui.answer = false;
    EXPECT_FALSE(Install());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Run " + program.folder.Native("ZIMRAVoc.dat") + "?");
    EXPECT_FALSE(program.folder.Exists("Voc.tmp"));
    EXPECT_FALSE(program.folder.Exists("Voc.dat"));

    ui.answer = true;
    EXPECT_TRUE(Install());
    EXPECT_EQ(Read("Voc.dat"), "chars=xy\r\nzeta\r\nalpha\r\n");
    EXPECT_FALSE(program.folder.Exists("Voc.tmp"));
    // The 23 is the size in bytes: 10 for the chars line, 6 for zeta and 7 for alpha, line ends
    // included.
    EXPECT_NE(Read("Files.lst").find("Voc.dat*23*"), std::string::npos) << Read("Files.lst");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"installed"}));
}

TEST_F(DictionaryInstallTest, AFileThatIsNoProgramIsRefusedUnrun) {
    program.folder.Write("words.dat", "chars=ab\r\nword\r\n");
    picked = program.folder.ProgramPath("words.dat");
    ui.answer = true;
    EXPECT_FALSE(Install());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{program.folder.Native("words.dat") + " is no program"}));
    picked = LString();
    EXPECT_FALSE(Install()); // cancelled pick
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(DictionaryInstallTest, MergingKeepsBothListsAndTheOldFileAsBak) {
    program.folder.Write("Voc.dat", "chars=ab\r\nbeta\r\nzeta\r\n");
    WriteInstaller("setup.dat", Writer);
    picked = program.folder.ProgramPath("setup.dat");
    ui.answer = true;
    ui.threeWay = MessageBoxFlags::IdYes;
    EXPECT_TRUE(Install());
    // The new characters come first, the words are sorted, and zeta, present in both lists,
    // appears once.
    EXPECT_EQ(Read("Voc.dat"), "chars=xyab\r\nalpha\r\nbeta\r\nzeta\r\n");
    EXPECT_EQ(Read("Voc.bak"), "chars=ab\r\nbeta\r\nzeta\r\n");
}

TEST_F(DictionaryInstallTest, CancelOrNoVocabularyLeavesTheOldOne) {
    program.folder.Write("Voc.dat", "chars=ab\r\nbeta\r\n");
    WriteInstaller("ZIMRAVoc.dat", Writer);
    ui.answer = true;
    ui.threeWay = MessageBoxFlags::IdCancel;
    EXPECT_FALSE(Install());
    EXPECT_EQ(Read("Voc.dat"), "chars=ab\r\nbeta\r\n");
    EXPECT_FALSE(program.folder.Exists("Voc.tmp"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"stopped"}));

    // This script succeeds but writes no Voc.tmp, so a good exit status alone does not count as an
    // installation.
    WriteInstaller("ZIMRAVoc.dat", "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(Install());
    EXPECT_EQ(Boxes().back(), "no vocabulary came");
    EXPECT_EQ(Read("Voc.dat"), "chars=ab\r\nbeta\r\n");

    ui.threeWay = MessageBoxFlags::IdNo;
    WriteInstaller("ZIMRAVoc.dat", Writer);
    EXPECT_TRUE(Install());
    // A replacement is taken over unsorted, unlike a merge, but still leaves the old list as
    // Voc.bak.
    EXPECT_EQ(Read("Voc.dat"), "chars=xy\r\nzeta\r\nalpha\r\n");
    EXPECT_EQ(Read("Voc.bak"), "chars=ab\r\nbeta\r\n");
}

} // namespace
