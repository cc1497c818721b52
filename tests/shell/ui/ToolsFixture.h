/*
 * Gives each test a real main window running on scratch folders. ToolsTest installs its ToolsUi as
 * the program's interface, so prompts raised by the code under test are answered at once from
 * plain fields and their texts kept for checking. The site folder is made both the current folder
 * and the default project folder. TearDown takes the global settings back before the members are
 * destroyed.
 */
#pragma once

#include "app/HeadlessSetup.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "engine/Engine.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileOps.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "shell/MainWindow.h"
#include "shell/QtUiHost.h"
#include "tests/shell/ui/ProgramFiles.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The desktop interface with message boxes answered by the test.
class ToolsUi : public QtUiHost {
public:
    // Texts from ShowMessage, oldest first; the texts of questions that expect an answer go to
    // `questions`.
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    bool yes = false;
    // Answer to questions with Yes, No and Cancel; `yes` serves only AskYesNo.
    int threeWay = MessageBoxFlags::IdNo;
    // Answers of input boxes in turn; none left: cancelled.
    std::vector<std::string> inputs;

    bool InputQuery(const LString&, const LString&, LString& value) override {
        // With no answer left, `value` is unchanged.
        if (inputs.empty())
            return false;
        value = LString(inputs.front());
        inputs.erase(inputs.begin());
        return true;
    }

    void ShowMessage(BoxKind, const LString& text) override { boxes.push_back(text.ToStdString()); }
    bool AskYesNo(const LString& text, bool) override {
        questions.push_back(text.ToStdString());
        return yes;
    }
    int MessageBox(const LString& text, const LString&, unsigned flags) override {
        questions.push_back(text.ToStdString());
        // The low four bits of `flags` select the set of buttons. Any set other than Yes, No and
        // Cancel gets its default button.
        return (flags & 0xF) == MessageBoxFlags::YesNoCancel
                   ? threeWay
                   : MessageBoxFlags::DefaultButton(flags);
    }
};

// A program folder made from the built distribution, a site folder and a
// shown main window.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folders are settings of the whole process, so they are saved before anything below
        // changes them.
        savedDir = ProgramDir();
        savedFolder = platform::CurrentFolder();
        CopyProgramFiles(program.Native());
        SetProgramDir(program.ProgramPath());
        ASSERT_TRUE(LoadProgramFiles());
        LoadTagDatabase();
        SetUi(&ui);
        Engine::Initialize();
        Engine::InstallTableFiles();
        InstallEngineProjectAccess();
        TProject::SetDefaultFolder(site.ProgramPath());
        platform::SetCurrentFolder(site.ProgramPath());
        window = std::make_unique<TFormMain>();
        ui.SetMainWindow(window.get());
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The project is closed while its window still exists, and `ui` lets go of the window
        // before it is destroyed.
        window->CloseProject();
        ui.SetMainWindow(nullptr);
        window.reset();
        CloseCurrentProject();
        Engine::SetTableStore(nullptr);
        SetUi(nullptr);
        TProject::SetDefaultFolder(LString());
        SetProgramDir(savedDir);
        platform::SetCurrentFolder(savedFolder);
    }
    LString Path(const std::string& name) const { return site.ProgramPath(name); }

    ScratchFolder program;
    ScratchFolder site;
    ToolsUi ui;
    std::unique_ptr<TFormMain> window;
    LString savedDir;
    LString savedFolder;
};
