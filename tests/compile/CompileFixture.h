/*
 * Lets a test compile a small site and look at the outcome. Open writes a project file and makes
 * it current, Make and Build run process on it, and the results are read from ui, progress and the
 * out folder. The engine, the current project and the user interface are shared by the whole
 * process, so the constructor sets them up, the destructor takes them down, and only one fixture
 * may live at a time.
 */
#pragma once

// An in-process compile: a scratch program folder with the shipped English
// messages, a configuration, the KOI8-R table and a library folder; a
// scratch site folder for the project; a recording user interface and
// progress.

#include "app/HeadlessUi.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "engine/Engine.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"
#include "project/CompileProcess.h"
#include "project/CompileProgress.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "project/Project.h"
#include "tests/common/ProgramFolder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Records what the compile tells the user; answers questions with `answer`
// and gives open documents from `documents` (by full program path).
class CompileUi : public HeadlessUi {
public:
    struct Position {
        std::string file;
        int line, column, length;
    };
    std::vector<std::string> questions, warnings;
    bool answer = false;
    std::map<std::string, OpenDocument> documents;
    std::vector<Position> positions;
    std::vector<bool> consoleModes;

    void ShowMessage(BoxKind kind, const LString& text) override {
        // Boxes of other kinds are dropped, so a test that expects an error box finds no trace of
        // it here.
        if (kind == BoxKind::Warning)
            warnings.push_back(text.ToStdString());
    }
    bool AskYesNo(const LString& text, bool defaultYes) override {
        // The suffix lets a test check text and default answer in one comparison: a question
        // defaulting to no ends in " [no]".
        questions.push_back(text.ToStdString() + (defaultYes ? " [yes]" : " [no]"));
        return answer;
    }
    bool FindOpenDocument(const LString& path, OpenDocument& document) override {
        // The path must match the key exactly, including case. When nothing is found, document is
        // left as it was.
        const auto found = documents.find(path.ToStdString());
        if (found == documents.end())
            return false;
        document = found->second;
        return true;
    }
    void ShowPosition(const LString& file, int line, int column, int length) override {
        positions.push_back({file.ToStdString(), line, column, length});
    }
    void SetConsoleCommandMode(bool on) override { consoleModes.push_back(on); }
};

// Records the progress of a run; the Cancel button is pressed at the
// `pressAt`-th poll (1-based, 0: never).
class RecordingProgress : public CompileProgress {
public:
    std::vector<std::string> labels, treated;
    std::vector<std::string> events;
    std::string finalText;
    int polls = 0;
    int pressAt = 0;

    void RunStarted() override { events.push_back("started"); }
    void ShowLabel(const LString& text) override { labels.push_back(text.ToStdString()); }
    void FileTreated(const LString& source, const LString& output,
                     CompileOutcome outcome) override {
        // Indexed by the value of the outcome, so the order must follow CompileOutcome, and a new
        // outcome needs a name here or the lookup runs past the array.
        static const char* const names[] = {"compiled",   "copied",    "unchanged",
                                            "up to date", "no output", "disabled"};
        // Gives "compiled a.zmt -> a.html", or only the outcome and the source when the output is
        // empty.
        treated.push_back(std::string(names[static_cast<int>(outcome)]) + " " +
                          source.ToStdString() + (output.IsEmpty() ? "" : " -> ") +
                          output.ToStdString());
    }
    // Counts before comparing, so pressAt 1 cancels at the first poll. The press is reported for
    // that one poll and not for later ones.
    bool TakeCancelPress() override { return ++polls == pressAt; }
    void RunSucceeded(const LString& text) override {
        events.push_back("succeeded");
        finalText = text.ToStdString();
    }
    void RunFailed(const Exception& error, const LString& text) override {
        events.push_back("failed");
        finalText = text.ToStdString();
    }
    void WaitForButton() override { events.push_back("wait"); }
    void Hide() override { events.push_back("hide"); }
};

class CompileTest : public ::testing::Test {
protected:
    CompileTest() : FSavedFolder(platform::CurrentFolder()) {
        LString messages;
        platform::ReadWholeFile(platform::FromNativePath(ZIMRA_SOURCE_DATA "/english.mes"),
                                messages);
        // The messages are copied into the scratch program folder under the name that MesFile has
        // in the configuration.
        program.LoadMessageFile(messages.ToStdString(), "english.mes");
        LString table;
        platform::ReadWholeFile(platform::FromNativePath(ZIMRA_SOURCE_DATA "/koi8-r.chs"), table);
        program.folder.Write("koi8-r.chs", table.ToStdString());
        // The empty file is there to make the folder LIB exist, as the configuration names it.
        program.folder.Write("LIB/.keep", "");
        WriteConfig("SaveStyle=0\r\n");
        SetUi(&ui);
        Engine::Initialize();
        InstallEngineProjectAccess();
    }
    ~CompileTest() override {
        // The project is closed first, while the engine, its project access and the interface are
        // still in place. The interface is detached before the member ui is destroyed, so no
        // pointer to it remains.
        CloseCurrentProject();
        Engine::ClearModules();
        Engine::ResetDevices();
        Engine::SetProjectAccess(nullptr);
        SetUi(nullptr);
        platform::SetCurrentFolder(FSavedFolder);
    }

    void WriteConfig(const std::string& extra) {
        // Replaces the whole file, so a test that calls this again loses SaveStyle=0 unless it
        // passes it in extra. Lines in extra need their own line ends.
        program.WriteConfig("MesFile=english.mes\r\nCharSet=windows-1251\r\nLIB=LIB\r\n"
                            "FilterHTML=*.htm;*.html\r\n" +
                            extra);
        LoadConfig();
    }

    // Writes the project file (entries and settings, one a line) and opens it.
    TProject& Open(const std::vector<std::string>& lines, const std::string& destination = "out") {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        // The destination line is added after the caller's lines, and the .keep file makes that
        // folder exist before a run. Out reads from out/ whatever destination is given here.
        site.Write("site.zmp", text + "*DST=" + destination + "\r\n");
        site.Write(destination + "/.keep", "");
        // The current project takes ownership; the returned reference is good until another
        // project is opened or this one is closed.
        SetCurrentProject(std::make_unique<TProject>(site.ProgramPath("site.zmp")));
        return Project::Current();
    }

    bool Make() { return process.MakeProject(true); }
    bool Build() { return process.MakeProject(false); }
    std::string Out(const std::string& name) const { return site.Read("out/" + name); }
    // Sets a file's time to `seconds` from now.
    void Age(const std::string& relative, int seconds) const {
        platform::FileTime time = platform::Now();
        // Negative seconds make the file older: -60 sets its time to one minute ago. A failed
        // assertion leaves only this method, and the calling test goes on.
        time.seconds += seconds;
        ASSERT_TRUE(platform::SetWriteTime(site.ProgramPath(relative), time)) << relative;
    }
    platform::FileTime TimeOf(const std::string& relative) const {
        platform::FileInfo info;
        platform::Stat(site.ProgramPath(relative), info);
        return info.writeTime;
    }

    // The order matters: process is constructed with progress, so progress has to be declared
    // before it. Members are destroyed in reverse, so process goes first.
    ProgramFolder program;
    ScratchFolder site;
    CompileUi ui;
    RecordingProgress progress;
    TCompileProcess process{progress};

private:
    LString FSavedFolder;
};
