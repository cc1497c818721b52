/*
 * Replaces the real user interface in tests that must run without a person. Calls from the core
 * are stored in vectors as std::string, and answers come from fields that a test sets beforehand.
 * ScopedRecordingUi installs the recorder for as long as it lives.
 */
#pragma once

#include "app/HeadlessUi.h"

#include <string>
#include <vector>

// A user interface for tests: records what the core shows and answers with
// preset values.
class RecordingUi : public HeadlessUi {
public:
    struct Box {
        BoxKind kind;
        std::string text;
    };
    struct Question {
        std::string text;
        bool defaultYes;
    };

    std::vector<Box> boxes;
    std::vector<Question> questions;
    bool answer = false;
    LString chosenFolder;
    bool openSucceeds = false;
    int openError = 0;
    std::vector<std::string> opened;
    bool breakRequested = false;

    void ShowMessage(BoxKind kind, const LString& text) override {
        boxes.push_back({kind, text.ToStdString()});
    }
    bool AskYesNo(const LString& text, bool defaultYes) override {
        questions.push_back({text.ToStdString(), defaultYes});
        return answer;
    }
    int MessageBox(const LString& text, const LString& caption, unsigned flags) override {
        // Answers with the default button encoded in flags and leaves no entry in boxes.
        return MessageBoxFlags::DefaultButton(flags);
    }
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
    LString ConsoleRead(bool, bool& atEnd) override {
        // Reporting the end of input at once keeps a reading loop from waiting for text that never
        // comes.
        atEnd = true;
        return LString();
    }
    LString BrowseForFolder(const LString&, const LString&) override { return chosenFolder; }
    bool OpenWithAssociatedProgram(const LString& target, const LString& folder,
                                   int& error) override {
        // The attempt is recorded even when openSucceeds is false, so a test can check the target
        // of a failed opening.
        opened.push_back(target.ToStdString() + " in " + folder.ToStdString());
        error = openError;
        return openSucceeds;
    }
    bool PollBreak() override { return breakRequested; }
};

// Installs a RecordingUi for the lifetime of the object.
class ScopedRecordingUi {
public:
    // The installed pointer refers to the member ui, so a copy of this object would leave the
    // interface tied to the wrong lifetime; copying is therefore deleted.
    ScopedRecordingUi() { SetUi(&ui); }
    ~ScopedRecordingUi() { SetUi(nullptr); }
    ScopedRecordingUi(const ScopedRecordingUi&) = delete;
    ScopedRecordingUi& operator=(const ScopedRecordingUi&) = delete;
    RecordingUi ui;
};
