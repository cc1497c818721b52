/*
 * Checks the box and question helpers by what they hand to the user interface. The fixture loads a
 * file of three messages and installs a recording interface, so a call leaves an entry in ui.boxes
 * or ui.questions, and the tests compare these entries in call order. Questions also return the
 * preset ui.answer.
 */
#include "common/MessageBoxes.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.LoadMessageFile("9=Stop?\r\n52=Cannot open %1 (error %2)\r\n60=Saved %1%%\r\n");
    }
    ProgramFolder program;
    ScopedRecordingUi recording;
    RecordingUi& ui = recording.ui;
};

// A text given directly is shown as it is, and so is a numbered message without inserts: 60 alone
// keeps "%1%%". With an insert the message is formatted, so 60 with "all" becomes "Saved all%".
TEST_F(MessageBoxesTest, BoxesShowTextsAsTheyAreAndNumbersFormatted) {
    ErrorBox("100% %1 as is");
    ErrorBox(9);
    ErrorBox(52, "x.gif");
    ErrorBox(52, "x.gif", "5");
    WarningBox("w");
    WarningBox(60);
    WarningBox(60, "all");
    InfoBox("i");
    InfoBox(52);
    InfoBox(60, "half");
    // Ends the test on a wrong count, since the loop below indexes expected by the number of
    // recorded boxes.
    ASSERT_EQ(ui.boxes.size(), 10u);
    const std::pair<UiHost::BoxKind, std::string> expected[] = {
        {UiHost::BoxKind::Error, "100% %1 as is"},
        {UiHost::BoxKind::Error, "Stop?"},
        {UiHost::BoxKind::Error, "Cannot open x.gif (error )"},
        {UiHost::BoxKind::Error, "Cannot open x.gif (error 5)"},
        {UiHost::BoxKind::Warning, "w"},
        {UiHost::BoxKind::Warning, "Saved %1%%"},
        {UiHost::BoxKind::Warning, "Saved all%"},
        {UiHost::BoxKind::Info, "i"},
        {UiHost::BoxKind::Info, "Cannot open %1 (error %2)"},
        {UiHost::BoxKind::Info, "Saved half%"},
    };
    for (size_t i = 0; i < ui.boxes.size(); ++i) {
        EXPECT_EQ(ui.boxes[i].kind, expected[i].first) << i;
        EXPECT_EQ(ui.boxes[i].text, expected[i].second) << i;
    }
}

TEST_F(MessageBoxesTest, QuestionsPassTheDefaultAndReturnTheAnswer) {
    ui.answer = true;
    EXPECT_TRUE(AskYesNo("Really?", false));
    ui.answer = false;
    EXPECT_FALSE(AskYesNo(9, true));
    EXPECT_FALSE(AskYesNo(60, "x", false));
    ASSERT_EQ(ui.questions.size(), 3u);
    EXPECT_EQ(ui.questions[0].text, "Really?");
    EXPECT_FALSE(ui.questions[0].defaultYes);
    EXPECT_EQ(ui.questions[1].text, "Stop?");
    EXPECT_TRUE(ui.questions[1].defaultYes);
    EXPECT_EQ(ui.questions[2].text, "Saved x%");
}

} // namespace
