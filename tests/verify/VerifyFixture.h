/*
 * Sets up a small site in a scratch folder, runs the site check over it and hands the findings
 * back as plain strings a test can compare. A test writes its pages into the site, calls
 * OpenProject and then Verify, which runs SiteVerifier on the current project. The findings are
 * read back from the headless interface, the course of the run is recorded as a list of events,
 * and modules are read from files of the site. Interface, module loader and current project are
 * installed globally, so the constructor sets up the first two and the destructor releases all
 * three.
 */
#pragma once

#include "app/HeadlessUi.h"
#include "common/Config.h"
#include "engine/Code.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/SiteVerifier.h"
#include "project/VerifyProgress.h"
#include "project/VerifyRules.h"
#include "tests/common/ProgramFolder.h"
#include "tests/support/ScratchFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Short message texts, so that the expected findings are easy to read.
inline const char* const VerifyTestMessages = "47=file %1\r\n"
                                              "50=unreferenced %1\r\n"
                                              "51=anchor %1\r\n"
                                              "VerifyRulesBadLine=bad line %2 of %1: %3\r\n"
                                              "VerifyRulesEmpty=no rules in %1\r\n"
                                              "VerifyModuleFailed=module %1: %2\r\n";

// The headless interface with open documents the test chooses.
class VerifyUi : public HeadlessUi {
public:
    // Messages (such as warnings) are not shown.
    VerifyUi() : HeadlessUi(stdout, Discard(), stdin) {}
    // The lookup compares the whole path text, so a key that differs in case or separator is not
    // found.
    std::map<std::string, std::string> openDocuments; // absolute program path -> text
    int firstResultShown = 0;

    bool FindOpenDocument(const LString& path, OpenDocument& document) override {
        const auto found = openDocuments.find(path.ToStdString());
        if (found == openDocuments.end())
            return false;
        // Only the text is filled in; on a miss the document is left as the caller passed it.
        document.text = LString(found->second);
        return true;
    }
    void ShowFirstResult() override { ++firstResultShown; }

private:
    // Static, because the constructor calls it for the base class, before the members of this
    // class exist. The stream is opened on the first call and shared by later objects.
    static std::FILE* Discard() {
        static std::FILE* const sink = std::fopen("/dev/null", "w");
        return sink;
    }
};

// Records what the run tells its progress dialog; can stop after an entry.
class RecordingProgress : public VerifyProgress {
public:
    std::vector<std::string> events;
    // With 2, the stop is requested once entry 2 has been reported, and for later indexes too. A
    // negative value never stops the run.
    int cancelAfter = -1; // entry index after which to stop

    void Started(int count) override { events.push_back("start " + std::to_string(count)); }
    void EntryReached(int index, int count, const LString& path) override {
        events.push_back("entry " + std::to_string(index) + "/" + std::to_string(count) + " " +
                         path.ToStdString());
        FLast = index;
    }
    void ErrorCountChanged(int errors) override {
        events.push_back("errors " + std::to_string(errors));
    }
    bool CancelRequested() override { return cancelAfter >= 0 && FLast >= cancelAfter; }
    void Finished() override { events.push_back("finished"); }

private:
    // Starts below every valid index, so cancelAfter = 0 does not stop the run before an entry has
    // been reached.
    int FLast = -1;
};

// A site in a scratch folder, the program folder with short messages, and a
// module loader that reads "name.rm" files of the project folder.
class VerifyTest : public ::testing::Test {
protected:
    VerifyTest() : FSavedFolder(platform::CurrentFolder()) {
        program.LoadMessageFile(VerifyTestMessages);
        program.WriteConfig("");
        LoadConfig();
        SetUi(&ui);
        // The loader captures this fixture, so it must be removed before the fixture is gone. For
        // the name "menu" it reads menu.rm in the site and builds code named "menu.RM"; a file
        // that cannot be read raises EDos with that name.
        Engine::SetModuleLoader([this](const LString& name) {
            auto code = std::make_unique<TCode>(name + ".RM", 0);
            LString text;
            if (!platform::ReadWholeFile(Path(name.ToStdString() + ".rm"), text))
                throw EDos(name + ".RM");
            // Counted after the read, so failed loads do not add to the number.
            ++modulesLoaded;
            for (const LString& line : Lines(text.ToStdString()))
                code->AddLine(line);
            return code;
        });
    }
    // This body runs before the members are destroyed, so the site and the interface still exist
    // while the project is closed. The loader and the interface are unset because both refer to
    // this object.
    ~VerifyTest() override {
        CloseCurrentProject();
        Engine::ClearModules();
        Engine::SetModuleLoader(nullptr);
        SetUi(nullptr);
        platform::SetCurrentFolder(FSavedFolder);
    }

    // Text that ends in a line feed gives no extra empty line, but an empty line in the middle is
    // kept. Only the line feed splits: "a\r\nb" is cut into "a\r" and "b".
    static std::vector<LString> Lines(const std::string& text) {
        std::vector<LString> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    LString Path(const std::string& relative) const { return site.ProgramPath(relative); }

    // Writes the project file (entry lines, then the settings) and opens it.
    void OpenProject(const std::vector<std::string>& entries) {
        std::string text;
        for (const std::string& entry : entries)
            text += entry + "\r\n";
        text += "*DST=out\r\n*SaveStyle=0\r\n";
        site.Write("site.zmp", text);
        // Puts the folder named by *DST in place before the project is opened.
        site.Write("out/.keep", "");
        SetCurrentProject(std::make_unique<TProject>(Path("site.zmp")));
    }

    // Parses the given text without opening a file; the name serves error messages.
    LinkAttributes Rules(const std::string& text = "A HREF\r\nIMG SRC\r\nLINK HREF\r\n") {
        return LinkAttributes::Parse(LString(text), "verify.cfg");
    }

    // Runs the check and gives the results as "file line:column+length text".
    std::vector<std::string> Verify(const LinkAttributes& rules, bool* completed = nullptr) {
        SiteVerifier verifier(Project::Current(), rules);
        // The recorder is not cleared here, so the events of a second run follow those of the
        // first.
        const bool done = verifier.VerifySite(progress);
        if (completed)
            *completed = done;
        // The verifier ends with this call, so its counts are copied to the fixture for the test
        // to read.
        errorCount = verifier.ErrorCount();
        unreferencedCount = verifier.UnreferencedCount();
        return Results();
    }
    std::vector<std::string> Verify() { return Verify(Rules()); }

    std::vector<std::string> Results() const {
        std::vector<std::string> lines;
        for (const UiHost::TPosLength& r : ui.Results()) {
            if (r.File.IsEmpty())
                lines.push_back(r.Text.ToStdString());
            else
                lines.push_back(r.File.ToStdString() + " " + std::to_string(r.Line) + ":" +
                                std::to_string(r.Column) + "+" + std::to_string(r.Length) + " " +
                                r.Text.ToStdString());
        }
        return lines;
    }

    ProgramFolder program;
    ScratchFolder site;
    VerifyUi ui;
    RecordingProgress progress;
    int errorCount = 0;
    int unreferencedCount = 0;
    int modulesLoaded = 0;

private:
    LString FSavedFolder;
};
