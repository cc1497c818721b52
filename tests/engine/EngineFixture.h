#pragma once

#include "app/HeadlessUi.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A console that records what the engine writes (a new line as "\n") and
// answers reads from a queue; everything else behaves as headless.
class RecordingUi : public HeadlessUi {
public:
    std::string output;
    std::deque<std::string> input;
    // Open documents by full program path, and what PollBreak answers.
    std::map<std::string, std::string> documents;
    std::vector<std::string> documentQueries;
    bool breakRequested = false;

    bool PollBreak() override { return breakRequested; }
    bool FindOpenDocument(const LString& path, OpenDocument& document) override {
        documentQueries.push_back(path.ToStdString());
        const auto found = documents.find(path.ToStdString());
        if (found == documents.end())
            return false;
        document.text = LString(found->second);
        return true;
    }

    void ShowMessage(BoxKind, const LString&) override {}
    bool AskYesNo(const LString&, bool defaultYes) override { return defaultYes; }
    int MessageBox(const LString&, const LString&, unsigned flags) override {
        return MessageBoxFlags::DefaultButton(flags);
    }
    void ConsoleWrite(const LString& text) override { output += text.ToStdString(); }
    void ConsoleNewLine() override { output += '\n'; }
    LString ConsoleRead(bool, bool& atEnd) override {
        atEnd = input.empty();
        if (atEnd)
            return LString();
        LString line(input.front());
        input.pop_front();
        return line;
    }
};

// A fresh engine whose console is recorded.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCurrentFolder = platform::CurrentFolder();
        SetUi(&ui);
        Engine::Initialize();
    }
    void TearDown() override {
        Engine::Initialize();
        Engine::ClearModules();
        Engine::SetModuleLoader(nullptr);
        SetUi(nullptr);
        // Code under test makes folders current; the next test starts afresh.
        platform::SetCurrentFolder(savedCurrentFolder);
    }

    // Runs a typed line and gives what it wrote to the console.
    std::string Run(const std::string& line, Engine::CancelCheck cancel = nullptr) {
        ui.output.clear();
        Engine::RunLine(LString(line), std::move(cancel));
        return ui.output;
    }
    // The value of an expression, written by W.
    std::string Eval(const std::string& expression) { return Run("W " + expression); }

    // The error a typed line raises; a line that runs through fails the test.
    MError ErrorOf(const std::string& line) {
        try {
            Run(line);
        } catch (const MError& error) {
            return error;
        }
        ADD_FAILURE() << "no error from: " << line;
        return MError(-1);
    }

    // A code object built from source lines.
    static std::unique_ptr<TCode> Code(const std::vector<std::string>& lines,
                                       const char* name = "test.zmt", int firstLine = 0) {
        auto code = std::make_unique<TCode>(LString(name), firstLine);
        for (const std::string& line : lines)
            code->AddLine(LString(line));
        return code;
    }

    // Runs a code object from a label and gives the console output.
    std::string RunCode(TCode& code, const std::string& label = std::string(),
                        std::vector<LString> arguments = {}) {
        ui.output.clear();
        Engine::Run(code, LString(label), std::move(arguments));
        return ui.output;
    }

    // Modules by name, served to the module cache.
    void ProvideModules(std::vector<std::pair<std::string, std::vector<std::string>>> modules) {
        Engine::SetModuleLoader([modules](const LString& name) -> std::unique_ptr<TCode> {
            for (const auto& [moduleName, lines] : modules)
                if (name == moduleName.c_str())
                    return Code(lines, (moduleName + ".RM").c_str());
            throw Exception("no module " + name);
        });
    }

    RecordingUi ui;
    LString savedCurrentFolder;
};
