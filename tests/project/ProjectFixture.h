#pragma once

#include "common/Config.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/RecordingUi.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A user interface that also answers the save dialog and records what the
// project tells the main window.
class ProjectUi : public RecordingUi {
public:
    LString saveAnswer; // empty: the dialog is cancelled
    std::vector<SaveFileRequest> saveRequests;
    std::vector<bool> modifiedStates;
    std::vector<std::pair<std::string, std::string>> renames;

    LString ChooseSaveFile(const SaveFileRequest& request) override {
        saveRequests.push_back(request);
        return saveAnswer;
    }
    void ProjectModifiedChanged(bool modified) override { modifiedStates.push_back(modified); }
    void RenameDocuments(const LString& oldName, const LString& newName) override {
        renames.emplace_back(oldName.ToStdString(), newName.ToStdString());
    }
};

// A program folder with the shipped English messages and an empty
// configuration, a scratch folder for the site, and the recording interface.
class ProjectTest : public ::testing::Test {
protected:
    ProjectTest() : FSavedFolder(platform::CurrentFolder()) {
        LString messages;
        platform::ReadWholeFile(platform::FromNativePath(ZIMRA_SOURCE_DATA "/english.mes"),
                                messages);
        program.LoadMessageFile(messages.ToStdString(), "english.mes");
        program.WriteConfig("");
        LoadConfig();
        SetUi(&ui);
    }
    ~ProjectTest() override {
        CloseCurrentProject();
        SetUi(nullptr);
        TProject::SetDefaultFolder(LString());
        TProject::SetDefaultDestination(LString());
        platform::SetCurrentFolder(FSavedFolder);
    }

    // A program path inside the site folder.
    LString Path(const std::string& relative) const { return site.ProgramPath(relative); }
    std::unique_ptr<TProject> Open(const std::string& relative) {
        return std::make_unique<TProject>(Path(relative));
    }
    std::vector<std::string> Entries(const TProject& project) const {
        std::vector<std::string> lines;
        for (int i = 0; i < project.EntryCount(); ++i)
            lines.push_back(project.EntryLine(i).ToStdString());
        return lines;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const RecordingUi::Box& box : ui.boxes)
            if (box.kind == UiHost::BoxKind::Warning)
                texts.push_back(box.text);
        return texts;
    }

    ProgramFolder program;
    ScratchFolder site;
    ProjectUi ui;

private:
    LString FSavedFolder;
};
