/*
 * Loads modules from scratch folders and checks how their labels run, how often files are read,
 * where errors are placed and how lines starting with & become user tags. The first fixture points
 * the program, library and project folders at scratch folders and puts the settings back
 * afterwards. A module stays cached until ClearModules, so tests that rewrite a file depend on
 * that call. The second fixture defines tags straight from lines, without a module file.
 */
#include "EngineFixture.h"

#include "common/Config.h"
#include "engine/ProjectAccess.h"
#include "engine/UserTags.h"
#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

// Module files, user-tag definitions and module labels run for the program.
namespace {

std::vector<LString> Lines(const std::vector<std::string>& lines) {
    std::vector<LString> result;
    for (const std::string& line : lines)
        result.emplace_back(line);
    return result;
}

// The project folder and the library folder (LIB of a configuration loaded
// from a scratch program folder) are scratch folders.
class ModulesTest : public EngineTest {
protected:
    // The order matters: the program folder has to be switched before LoadConfig, which reads LIB
    // from the configuration written there. The old program folder and current folder are noted
    // first, for TearDown.
    void SetUp() override {
        EngineTest::SetUp();
        savedProgramDir = ProgramDir();
        savedFolder = platform::CurrentFolder();
        SetProgramDir(program.ProgramPath());
        program.Write("ZIMRA.cfg", "LIB=" + library.ProgramPath().ToStdString() + "\r\n");
        LoadConfig();
        Engine::NoProjectAccess().SetFolder(project.ProgramPath());
    }
    // Empties the configuration and loads it while the program folder is still the scratch one, so
    // that LIB does not carry over to later tests. Only then do the saved folders come back.
    void TearDown() override {
        Engine::NoProjectAccess().SetFolder(LString());
        program.Write("ZIMRA.cfg", "");
        LoadConfig();
        SetProgramDir(savedProgramDir);
        platform::SetCurrentFolder(savedFolder);
        EngineTest::TearDown();
    }

    // The error a line raises, as "file:line:column:length code".
    std::string Placed(const std::string& line) {
        try {
            Run(line);
        } catch (const MError& error) {
            // The file is empty and the line is 0 when the error lies in the line that was run,
            // not in a module.
            return error.File.ToStdString() + ":" + std::to_string(error.Line) + ":" +
                   std::to_string(error.Column) + ":" + std::to_string(error.Length) + " " +
                   std::to_string(error.Code);
        }
        return "no error";
    }

    ScratchFolder program;
    ScratchFolder library;
    ScratchFolder project;
    LString savedProgramDir;
    LString savedFolder;
};

// Module names ignore case, in the call and in the file name: MOD, Mod and mod all reach mod.rm.
TEST_F(ModulesTest, AModuleIsReadFromTheProjectFolder) {
    project.Write("mod.rm", "W \"top\" Q\r\nX: W \"x\" Q\r\nY(A,B): Q A_B\r\n");
    EXPECT_EQ(Run("D X^MOD"), "x");
    EXPECT_EQ(Run("D ^Mod"), "top");
    EXPECT_EQ(Eval("~Y^mod(1,2)"), "12");
}

TEST_F(ModulesTest, APercentModuleIsReadFromTheLibraryFolder) {
    library.Write("%lib.RM", "X: W \"library\" Q\r\n");
    // A file of the same name in the project folder must not hide the library's.
    project.Write("%lib.RM", "X: W \"project\" Q\r\n");
    EXPECT_EQ(Run("D X^%LIB"), "library");
    // Without the % this is a different module, and it comes from the project folder.
    project.Write("lib.RM", "X: W \"plain\" Q\r\n");
    EXPECT_EQ(Run("D X^LIB"), "plain");
}

TEST_F(ModulesTest, EveryLineEndEndsALine) {
    // Mixes LF, CR and CR LF, has an empty line in between, and leaves the last line without an
    // end.
    project.Write("M.RM", "A: W 1 Q\nB: W 2 Q\rC: W 3 Q\r\n\r\nD: W 4");
    EXPECT_EQ(Run("D A^M,B^M,C^M,D^M"), "1234");
}

TEST_F(ModulesTest, AMissingModuleFileRaisesTheSystemError) {
    try {
        Run("D X^NOSUCH");
        // A missing file is raised as EDos, not as MError, and its message names the file in upper
        // case with its extension.
        FAIL();
    } catch (const EDos& error) {
        EXPECT_EQ(error.Code(), platform::ErrorFileNotFound);
        EXPECT_NE(error.Message().View().find("NOSUCH.RM"), std::string_view::npos);
    }
    // The module was not cached: once the file is there it loads.
    project.Write("NOSUCH.RM", "X: W 1");
    EXPECT_EQ(Run("D X^NOSUCH"), "1");
}

TEST_F(ModulesTest, ModulesAreReadOncePerClear) {
    project.Write("M.RM", "X: W \"old\" Q");
    EXPECT_EQ(Run("D X^M"), "old");
    project.Write("M.RM", "X: W \"new\" Q");
    // The file has changed, but the cached module answers, and it is found under m as well as M.
    EXPECT_EQ(Run("D X^m"), "old");
    Engine::ClearModules();
    EXPECT_EQ(Run("D X^M"), "new");
}

TEST_F(ModulesTest, AnOpenDocumentGivesItsCurrentText) {
    project.Write("M.RM", "X: W \"disk\" Q");
    const std::string path = project.ProgramPath("M.RM").ToStdString();
    // Open documents are looked up by full path, and their text wins over the file on disk. The
    // two labels write "editor" and "y", which gives "editory".
    ui.documents[path] = "X: W \"editor\" Q\nY: W \"y\" Q";
    EXPECT_EQ(Run("D X^M,Y^M"), "editory");
    // Stops here if nothing was asked for, since front on an empty list is undefined.
    ASSERT_FALSE(ui.documentQueries.empty());
    EXPECT_EQ(ui.documentQueries.front(), path);
    // A library module is asked for by its path in the library folder.
    library.Write("%L.RM", "X: W \"lib\" Q");
    EXPECT_EQ(Run("D X^%L"), "lib");
    EXPECT_EQ(ui.documentQueries.back(), library.ProgramPath("%L.RM").ToStdString());
}

TEST_F(ModulesTest, ErrorsInModulesArePlacedInTheModuleFile) {
    project.Write("M.RM", "; comment\r\n\r\nX:  W Y Q\r\n");
    EXPECT_EQ(Placed("D X^M"), "M.RM:2:6:1 3");
    project.Write("B.RM", "W 1\r\n1X: W 2\r\n");
    EXPECT_EQ(Placed("D ^B"), "B.RM:1:0:1 0");
}

TEST_F(ModulesTest, UserTagLinesDefineTagsAndKeepTheLineNumbers) {
    project.Write("M.RM", "W \"top\" Q\r\n"
                          "&HEAD(TITLE): W \"<h>\",TITLE\r\n"
                          " W \"!\"\r\n"
                          "& Q\r\n"
                          "X: W Y\r\n");
    EXPECT_EQ(Placed("D X^M"), "M.RM:4:5:1 3");
    TCode* tag = Engine::FindUserTag("head");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name(), "M.RM");
    EXPECT_EQ(tag->FirstLine(), 1);
    LString names;
    // The names are a packed list that goes with the list of values: TITLE is bound to T.
    names.AppendItem(LString("TITLE"));
    ui.output.clear();
    EXPECT_TRUE(Engine::RunTag(*tag, LString("&HEAD"), {LString("T")}, nullptr, names));
    // The label line writes "<h>T", the next line adds "!", and the Q on the closing line ends the
    // tag.
    EXPECT_EQ(ui.output, "<h>T!");
    // The module's own code does not hold the tag's lines.
    EXPECT_EQ(Run("D ^M"), "top");
    // A tag is no label of its module: the & at column 2 is refused in the calling line, so the
    // file is empty.
    EXPECT_EQ(Placed("D &HEAD^M"), ":0:2:1 0");
}

TEST_F(ModulesTest, AnUnclosedOrMalformedDefinitionIsError13OnItsLine) {
    // The cases are a definition that is never closed, a name without its colon, a closing line
    // with nothing to close, and a colon that does not directly follow the name. The whole line is
    // marked, so &T: W 1 gives length 7.
    for (const auto& [text, placed] : std::vector<std::pair<std::string, std::string>>{
             {"W 1\r\n&T: W 1\r\nW 2\r\n", "M.RM:1:0:7 13"},
             {"&X W 1\r\n&\r\n", "M.RM:0:0:6 13"},
             {"W 1\r\n&\r\n", "M.RM:1:0:1 13"},
             {"&T W: 1\r\n&\r\n", "M.RM:0:0:7 13"},
         }) {
        // The cases share one module name, so none may meet a module or tag cached by the one
        // before.
        Engine::ClearModules();
        project.Write("M.RM", text);
        try {
            Run("D ^M");
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const MError& error) {
            EXPECT_EQ(error.File.ToStdString() + ":" + std::to_string(error.Line) + ":" +
                          std::to_string(error.Column) + ":" + std::to_string(error.Length) + " " +
                          std::to_string(error.Code),
                      placed)
                << text;
        }
    }
}

TEST_F(ModulesTest, ClearModulesForgetsTheUserTags) {
    project.Write("M.RM", "&T: W 1\r\n&\r\n");
    // Loading the module is what defines its tags; the tag itself is not run here.
    Run("D ^M");
    EXPECT_NE(Engine::FindUserTag("T"), nullptr);
    Engine::ClearModules();
    EXPECT_EQ(Engine::FindUserTag("T"), nullptr);
}

class DefineUserTagTest : public EngineTest {
protected:
    // Defines from line `index`; gives the index afterwards or -1 for false.
    int Define(const std::vector<std::string>& lines, int index = 0) {
        const std::vector<LString> source = Lines(lines);
        // DefineUserTag moves index to the closing line, and the new value is returned. No index
        // is negative, so -1 can stand for false.
        return Engine::DefineUserTag(LString("page.zmt"), source, index) ? index : -1;
    }
    // Runs a tag with at most one attribute.
    std::string RunTagCode(const char* name, std::vector<LString> values = {},
                           const char* names = "") {
        TCode* code = Engine::FindUserTag(name);
        if (!code)
            return "no tag";
        LString packed;
        if (*names)
            packed.AppendItem(LString(names));
        // Drops what earlier tags wrote, so the result holds the output of this run alone.
        ui.output.clear();
        if (!Engine::RunTag(*code, LString("&") + name, std::move(values), nullptr, packed))
            return "no label";
        return ui.output;
    }
};

TEST_F(DefineUserTagTest, ADefinitionRunsToItsClosingLine) {
    EXPECT_EQ(Define({"W 0", "&T: W 1", "W 2", "& W 3", "W 4"}, 1), 3);
    EXPECT_EQ(RunTagCode("t"), "123");
    EXPECT_EQ(Define({"&U:", "&"}), 1);
    EXPECT_EQ(RunTagCode("U"), "");
    // Control bytes of the first line are spaces: the name ends at a tab.
    EXPECT_EQ(Define({"&V:\tW \"\tv\"", "&"}), 1);
    EXPECT_EQ(RunTagCode("V"), " v");
    // Parameters are not part of the name; the tag binds its values by the
    // names it is given.
    EXPECT_EQ(Define({"&P(A): W A", "&"}), 1);
    EXPECT_EQ(RunTagCode("P", {LString("a")}, "A"), "a");
}

TEST_F(DefineUserTagTest, ALineThatIsNotADefinitionOrNotClosedGivesFalse) {
    // In turn: no colon after the name, no name at all, no closing line twice, and a start index
    // past the end.
    EXPECT_EQ(Define({"&T W 1", "&"}), -1);
    EXPECT_EQ(Define({"&", "&"}), -1);
    EXPECT_EQ(Define({"&T: W 1", "W 2"}), -1);
    EXPECT_EQ(Define({"&T: W 1"}), -1);
    EXPECT_EQ(Define({"&T:"}, 5), -1);
    // None of the failed attempts may leave a tag behind.
    EXPECT_EQ(Engine::FindUserTag("T"), nullptr);
}

TEST_F(DefineUserTagTest, TheFirstOfTwoDefinitionsOfANameIsUsed) {
    EXPECT_EQ(Define({"&T: W 1", "&"}), 1);
    // The second definition is still read to its end and reported as true, but the name, in either
    // case, keeps the first code.
    EXPECT_EQ(Define({"&t: W 2", "&"}), 1);
    EXPECT_EQ(RunTagCode("T"), "1");
}

TEST_F(DefineUserTagTest, LineErrorsArePlacedInTheSourceFile) {
    try {
        Define({"x", "&T: W 1", "1: W 2", "&"}, 1);
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrSyntax);
        EXPECT_EQ(error.File, "page.zmt");
        EXPECT_EQ(error.Line, 2);
    }
}

TEST_F(ModulesTest, CallModuleLabelRunsALabelFromTheRootScope) {
    project.Write("M.RM", "X(A): W \"x\",A Q A*2\r\nS: S %S=1 Q\r\n");
    // An extra scope is open when the call is made, as it might be in the middle of a program.
    Engine::State().Scopes.Push();
    EXPECT_EQ(Engine::CallModuleLabel(LString("M"), LString("X"), {LString("4")}), "8");
    EXPECT_EQ(ui.output, "x4");
    EXPECT_EQ(Engine::State().Scopes.Depth(), 1);
    try {
        Engine::CallModuleLabel(LString("M"), LString("NOSUCH"));
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrLabelNotFound);
    }
    // The call takes no cancel check of its own; a break requested in the interface is what stops
    // it.
    ui.breakRequested = true;
    try {
        Engine::CallModuleLabel(LString("M"), LString("S"));
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrCancelled);
    }
    ui.breakRequested = false;
    // S ends with a Q without argument, so the result is empty, and the %S it set can be read
    // afterwards.
    EXPECT_EQ(Engine::CallModuleLabel(LString("M"), LString("S")), "");
    EXPECT_EQ(Eval("%S"), "1");
}

} // namespace
