/*
 * Checks the $Z names of the engine: case and trimming, packed lists, dialogs, project queries,
 * paths and the $ZSYS assignment. DialogUi stands in for the user interface; it records the
 * arguments of a dialog as one text and gives the answer that the test has put in its fields.
 * FakeProject stands in for an open project, and without it the engine falls back to its own
 * NoProjectAccess object. Both are reached through engine-wide settings, so the fixture installs
 * the interface before a test and takes the project out after it.
 */
#include "EngineFixture.h"

#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/SpecialFolders.h"
#include "engine/Number.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemNames.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

namespace {

// Answers the dialogs of the system names and records what they were given.
class DialogUi : public RecordingUi {
public:
    // One entry per dialog call, oldest first. The tests read back(), the latest call.
    std::vector<std::string> calls;

    bool colourChosen = false;
    unsigned chosenColour = 0;
    bool ChooseColor(unsigned& colour) override {
        calls.push_back("colour " + std::to_string(colour));
        // The colour passes in and out through the same parameter: the start value is recorded
        // first, and a cancelled dialog leaves it unchanged.
        if (colourChosen)
            colour = chosenColour;
        return colourChosen;
    }

    LString chosenFile;
    LString ChooseFileToOpen(const LString& filter, int index, const LString& name,
                             const LString& folder, const LString& title) override {
        // The arguments are joined by bars, so one left out shows as nothing between two bars. A
        // filter may hold a bar of its own, as in "open All|*.*|1|||".
        calls.push_back("open " + filter.ToStdString() + "|" + std::to_string(index) + "|" +
                        name.ToStdString() + "|" + folder.ToStdString() + "|" +
                        title.ToStdString());
        return chosenFile;
    }

    bool inputGiven = false;
    LString input;
    bool InputQuery(const LString& caption, const LString& prompt, LString& value) override {
        calls.push_back("input " + caption.ToStdString() + "|" + prompt.ToStdString() + "|" +
                        value.ToStdString());
        if (inputGiven)
            value = input;
        return inputGiven;
    }

    LString projectFile;
    LString ChooseProjectFile(int bits, const LString& title, const LString& custom) override {
        calls.push_back("project " + std::to_string(bits) + "|" + title.ToStdString() + "|" +
                        custom.ToStdString());
        return projectFile;
    }

    int button = MessageBoxFlags::IdOk;
    int MessageBox(const LString& text, const LString& caption, unsigned flags) override {
        calls.push_back("box " + text.ToStdString() + "|" + caption.ToStdString() + "|" +
                        std::to_string(flags));
        return button;
    }

    LString wizardResult;
    LString RunTagWizard(const LString& tag, const LString& context) override {
        calls.push_back("wizard " + tag.ToStdString() + "|" + context.ToStdString());
        return wizardResult;
    }

    bool upper = true;
    bool TagCaseUpper() override { return upper; }

    bool hasDocument = false;
    LString document;
    bool ActiveDocumentName(LString& name) override {
        // The name is set even when there is no document, so a caller has to go by the returned
        // flag.
        name = document;
        return hasDocument;
    }
};

// Gives fixed answers that can't be mistaken for the fallback's. The "out:" prefix in particular
// shows that the project was asked for the output name and received the path whole.
class FakeProject : public ProjectAccess {
public:
    LString Folder() override { return folder; }
    LString DestFolder() override { return LString("\\site\\out"); }
    int EntryCount() override { return static_cast<int>(entries.size()); }
    // at() throws std::out_of_range for a bad index, and a negative one turns into a huge unsigned
    // number. The caller has to compare with EntryCount first, which the cases 2 and -1 of
    // $ZPROJECT exercise.
    LString EntryLine(int index) override { return LString(entries.at(index)); }
    LString OutputName(const LString& path) override { return "out:" + path; }
    LString CurrentSource() override { return LString("pages\\index.zmt"); }
    int SaveStyle() override { return 0; }

    LString folder = LString("\\site");
    std::vector<std::string> entries = {"index.zmt*index.html**0", "logo.gif*logo.gif**0"};
};

class SystemNamesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes after the base set-up, so that dialogs is the interface in place when the test
        // body starts.
        SetUi(&dialogs);
    }
    void TearDown() override {
        // A FakeProject is a local of its test and is already destroyed here, so the engine must
        // let go of the pointer. The current source is cleared as well because the fallback object
        // outlives the test.
        Engine::SetProjectAccess(nullptr);
        Engine::NoProjectAccess().SetCurrentSource(LString());
        EngineTest::TearDown();
    }
    // Hides the Eval of the base class, since the output now collects in dialogs. It is cleared
    // first because W adds to what is there.
    std::string Eval(const std::string& expression) {
        dialogs.output.clear();
        Engine::RunLine(LString("W " + expression));
        return dialogs.output;
    }
    // Gives -1 when the line raises nothing, so a missing error shows up as a wrong code.
    int ErrorCode(const std::string& line) {
        try {
            Engine::RunLine(LString(line));
        } catch (const MError& error) {
            return error.Code;
        }
        return -1;
    }

    DialogUi dialogs;
};

TEST_F(SystemNamesTest, NamesAreReadInEitherCaseAndUnknownOnesAreSyntaxErrors) {
    // W writes its arguments without a gap: ABC, D and ef become ABCDef.
    EXPECT_EQ(Eval("$ZU(\"abc\"),$zu(\"d\"),$Zl(\"EF\")"), "ABCDef");
    EXPECT_EQ(Eval("$ZD"), "0");
    // Names that take arguments need their parentheses even when the list may be empty: $ZDC()
    // opens the dialog, while $ZDC alone is a syntax error. $ZSYS can't be read at all, only
    // assigned.
    for (const char* line : {"W $ZNOSUCH", "W $ZSYS", "W $ZSYS(1)", "W $ZU", "W $ZU(", "W $ZU()",
                             "W $ZU(\"a\"", "W $ZU(\"a\",\"b\")", "W $ZU(\"a\";", "W $ZDC",
                             "W $ZRP(\"abc\")", "W $ZPROJECT()", "W $ZDATE()"})
        EXPECT_EQ(ErrorCode(line), Engine::ErrSyntax) << line;
}

TEST_F(SystemNamesTest, CaseAndTrimming) {
    // Windows-1251: а б в and А Б В.
    EXPECT_EQ(Eval("$ZU($C(224,225,226))"), "\xC0\xC1\xC2");
    // Code 192 is byte C0, whose small letter is E0. The q may follow the hex escape directly
    // because it is no hex digit.
    EXPECT_EQ(Eval("$ZL($C(192))_$ZL(\"Q\")"), "\xE0q");
    // The brackets make the blanks at both ends visible in the result. Blanks inside the text
    // stay, and so does a leading tab.
    EXPECT_EQ(Eval("\"[\"_$ZLT(\"  a b  \")_\"]\""), "[a b  ]");
    EXPECT_EQ(Eval("\"[\"_$ZRT(\"  a b  \")_\"]\""), "[  a b]");
    EXPECT_EQ(Eval("\"[\"_$ZAT(\"  a b  \")_\"]\""), "[a b]");
    EXPECT_EQ(Eval("\"[\"_$ZAT($C(9)_\"a \")_\"]\""), "[\ta]");
}

// The option is read at the call, so changing it affects the next expression. $ZTCS converts tag
// and attribute names but keeps attribute values and the text between tags.
TEST_F(SystemNamesTest, TagCaseFollowsTheOption) {
    EXPECT_EQ(Eval("$ZTC(\"Table\")"), "TABLE");
    EXPECT_EQ(Eval("$ZTCS(\"<a href=Page.html>Text</a>\")"), "<A HREF=Page.html>Text</A>");
    dialogs.upper = false;
    EXPECT_EQ(Eval("$ZTC(\"Table\")"), "table");
    EXPECT_EQ(Eval("$ZTCS(\"<TD ALIGN=Left>X</TD>\")"), "<td align=Left>X</td>");
}

TEST_F(SystemNamesTest, PackedLists) {
    EXPECT_EQ(Eval("$ZPI($ZPA(\"x\",\"y\",\"z\"),2)"), "y");
    // A single position gives the bare item, but a range gives a packed list again, so the two
    // lists are compared inside the engine, where = yields 1. A negative end means the last item.
    EXPECT_EQ(Eval("$ZPI($ZPA(\"x\",\"y\",\"z\"),2,3)=$ZPA(\"y\",\"z\")"), "1");
    EXPECT_EQ(Eval("$ZPI($ZPA(\"x\",\"y\",\"z\"),2,-1)=$ZPA(\"y\",\"z\")"), "1");
    EXPECT_EQ(Eval("$ZPI($ZPA(\"x\",\"y\",\"z\"))"), "x");
    EXPECT_EQ(Eval("$ZPI($ZPA(\"x\",\"y\"),3)"), "");
    // Each item is a two-byte length, low byte first, and its bytes: (2+1) + (2+0) + (2+2) = 9.
    EXPECT_EQ(Eval("$L($ZPA(\"a\",\"\",\"bc\"))"), "9");
    // The length 4 is given explicitly because the zero byte would otherwise end the literal.
    EXPECT_EQ(Eval("$ZPA(\"ab\")"), std::string("\2\0ab", 4));
    // One byte more than a 16-bit length can hold. The value is set directly in the scope, which
    // spares a line with so long a literal.
    Engine::State().Scopes.Current().Set("BIG", LString('x', 65536));
    EXPECT_EQ(ErrorCode("W $ZPA(\"a\",BIG)"), Engine::ErrRange);
}

TEST_F(SystemNamesTest, ColourDialog) {
    EXPECT_EQ(Eval("$ZDC()"), "-1");
    EXPECT_EQ(dialogs.calls.back(), "colour 0");
    dialogs.colourChosen = true;
    // The script's colours have red in the high byte and the dialog's have blue there, so the
    // outer bytes change places in both directions: 0xCCBBAA comes back as 0xAABBCC. A cancelled
    // dialog gives -1, which lies outside the colour range 0 to 16777215.
    dialogs.chosenColour = 0x00CCBBAA; // blue CC, green BB, red AA
    EXPECT_EQ(Eval("$ZDC(1122867)"), std::to_string(0xAABBCC));
    // 1122867 is 0x112233: the dialog gets the Windows colour 0x332211.
    EXPECT_EQ(dialogs.calls.back(), "colour " + std::to_string(0x332211));
    EXPECT_EQ(Eval("$ZDC(16777215)"), std::to_string(0xAABBCC));
    EXPECT_EQ(ErrorCode("W $ZDC(16777216)"), Engine::ErrRange);
    EXPECT_EQ(ErrorCode("W $ZDC(-1)"), Engine::ErrRange);
}

TEST_F(SystemNamesTest, OpenFileDialog) {
    EXPECT_EQ(Eval("$ZDO()"), "");
    // Without arguments the filter is SourceFilter, its index is 1, and name, folder and title are
    // empty.
    EXPECT_EQ(dialogs.calls.back(), "open " + SourceFilter().ToStdString() + "|1|||");
    dialogs.chosenFile = LString("\\home\\u\\a.zmt");
    EXPECT_EQ(Eval("$ZDO(\"Pages|*.zmt\",2,\"a.zmt\",\"\\site\",\"Pick\")"), "\\home\\u\\a.zmt");
    EXPECT_EQ(dialogs.calls.back(), "open Pages|*.zmt|2|a.zmt|\\site|Pick");
    EXPECT_EQ(Eval("$ZDO(\"All|*.*\")"), "\\home\\u\\a.zmt");
    EXPECT_EQ(dialogs.calls.back(), "open All|*.*|1|||");
}

// Byte 3 lets a script tell a cancelled box, with a result of length 1, from an empty text that
// was confirmed, with length 0.
TEST_F(SystemNamesTest, InputBoxCancelledGivesByte3) {
    EXPECT_EQ(Eval("$ZDI(\"Name?\")"), "\3");
    EXPECT_EQ(Eval("$L($ZDI(\"Name?\"))"), "1");
    EXPECT_EQ(dialogs.calls.back(), "input " + ProgramTitle().ToStdString() + "|Name?|");
    dialogs.inputGiven = true;
    dialogs.input = LString("");
    EXPECT_EQ(Eval("$L($ZDI(\"Name?\",\"Title\",\"preset\"))"), "0");
    EXPECT_EQ(dialogs.calls.back(), "input Title|Name?|preset");
    dialogs.input = LString("typed");
    EXPECT_EQ(Eval("$ZDI(\"Name?\")"), "typed");
}

TEST_F(SystemNamesTest, ProjectFileChoiceGivesTheOutputName) {
    EXPECT_EQ(Eval("$ZDP()"), "");
    EXPECT_EQ(dialogs.calls.back(), "project 0||");
    dialogs.projectFile = LString("pages\\Home.ZMT");
    // Without a project the folder is dropped and the extension, in whatever case, becomes .html.
    EXPECT_EQ(Eval("$ZDP(22,\"Link to\",\"Mine|*.my\")"), "Home.html");
    EXPECT_EQ(dialogs.calls.back(), "project 22|Link to|Mine|*.my");
    FakeProject project;
    Engine::SetProjectAccess(&project);
    EXPECT_EQ(Eval("$ZDP(64)"), "out:pages\\Home.ZMT");
}

TEST_F(SystemNamesTest, MessageBoxGivesThePressedButton) {
    dialogs.button = MessageBoxFlags::IdNo;
    // The result is the button's number, here 7 for IdNo. The flags reach the dialog as they were
    // given, and 0 when left out.
    EXPECT_EQ(Eval("$ZDM(\"Sure?\")"), "7");
    EXPECT_EQ(dialogs.calls.back(), "box Sure?|" + ProgramTitle().ToStdString() + "|0");
    EXPECT_EQ(Eval("$ZDM(\"Sure?\",\"Ask\",36)"), "7");
    EXPECT_EQ(dialogs.calls.back(), "box Sure?|Ask|36");
}

TEST_F(SystemNamesTest, HeadlessDialogsAnswerAsCancelled) {
    // RecordingUi keeps the headless answers of every dialog.
    RecordingUi headless;
    SetUi(&headless);
    Engine::RunLine(LString("W $ZDC(),\"|\",$ZDO(),\"|\",$A($ZDI(\"x\")),\"|\",$ZDP(),\"|\","
                            "$ZWIZ(\"<TABLE>\"),\"|\",$ZDTYPE,\"|\",$ZDM(\"?\",\"\",4)"));
    // In order: colour -1, no file, code 3 from the input box, no project file, no wizard result,
    // document type -1 and button 6. The empty answers leave the bars side by side.
    EXPECT_EQ(headless.output, "-1||3|||-1|6");
    // headless ends with this test, so the engine gets an interface back that lives as long as the
    // fixture.
    SetUi(&dialogs);
}

TEST_F(SystemNamesTest, WizardAndActiveDocument) {
    // The seven bytes contain zeros, and the length check shows that the result isn't cut at the
    // first of them.
    dialogs.wizardResult = LString("\1\0a\0\0\0\0", 7);
    EXPECT_EQ(Eval("$L($ZWIZ(\"<TABLE>\",\"sel\"))"), "7");
    EXPECT_EQ(dialogs.calls.back(), "wizard <TABLE>|sel");
    EXPECT_EQ(Eval("$ZWIZ(\"<IMG>\")"), std::string("\1\0a\0\0\0\0", 7));
    EXPECT_EQ(dialogs.calls.back(), "wizard <IMG>|");

    EXPECT_EQ(Eval("$ZDTYPE"), "-1");
    dialogs.hasDocument = true;
    const struct {
        const char* name;
        const char* type;
    } documents[] = {{"site\\a.html", "0"}, {"A.HTM", "0"}, {"page.ZmT", "1"}, {"x.rm", "-1"},
                     {"y.css", "-1"},       {"", "-1"},     {"zmt", "-1"},     {"a.zmt\\b", "-1"}};
    // Only the extension of the last path part counts, in either case. "zmt" has no dot and in
    // "a.zmt\b" the dot belongs to a folder, so both give -1.
    for (const auto& d : documents) {
        dialogs.document = LString(d.name);
        EXPECT_EQ(Eval("$ZDTYPE"), d.type) << d.name;
    }
}

TEST_F(SystemNamesTest, ProjectNamesWithoutAProject) {
    ScratchFolder current;
    // The current folder serves as the source folder when there is no project. It is put back
    // right after the check, so the rest of the test doesn't run inside the scratch folder.
    const LString saved = platform::CurrentFolder();
    platform::SetCurrentFolder(current.ProgramPath());
    EXPECT_EQ(Eval("$ZSRC"), current.ProgramPath().ToStdString());
    platform::SetCurrentFolder(saved);
    Engine::NoProjectAccess().SetDefaultDestination(current.ProgramPath("out\\site"));
    EXPECT_EQ(Eval("$ZDST"), current.ProgramPath("out\\site").ToStdString());
    EXPECT_TRUE(current.Exists("out/site"));
    // An empty destination falls back to the temporary folder. It also resets the shared fallback
    // object for the tests that follow.
    Engine::NoProjectAccess().SetDefaultDestination(LString());
    EXPECT_EQ(Eval("$ZDST"), platform::TempFolder().ToStdString());
    EXPECT_EQ(Eval("$ZPROJECT(0)"), "");
    EXPECT_EQ(Eval("$ZDSTFILE(\"a\\b\\Page.ZMT\")"), "Page.html");
    EXPECT_EQ(Eval("$ZDSTFILE(\"x.rm\")_\",\"_$ZDSTFILE(\"img\\logo.gif\")"), "x.html,logo.gif");
    EXPECT_EQ(Eval("$ZFILE"), "");
    Engine::NoProjectAccess().SetCurrentSource(LString("\\site\\a.zmt"));
    EXPECT_EQ(Eval("$ZFILE"), "\\site\\a.zmt");
    EXPECT_EQ(Eval("$ZLIB"), LibraryFolder().ToStdString());
}

TEST_F(SystemNamesTest, ProjectNamesWithAProject) {
    FakeProject project;
    Engine::SetProjectAccess(&project);
    EXPECT_EQ(Eval("$ZSRC_\",\"_$ZDST_\",\"_$ZFILE"), "\\site,\\site\\out,pages\\index.zmt");
    EXPECT_EQ(Eval("$ZPROJECT(0)"), "index.zmt*index.html**0");
    EXPECT_EQ(Eval("$ZPROJECT(1.9)"), "logo.gif*logo.gif**0");
    // An index outside the list gives an empty text instead of an error.
    EXPECT_EQ(Eval("$ZPROJECT(2)_$ZPROJECT(-1)"), "");
    EXPECT_EQ(Eval("$ZDSTFILE(\"a.zmt\")"), "out:a.zmt");
}

TEST_F(SystemNamesTest, VersionRelativePathMessagesAndSpecialFolders) {
    EXPECT_EQ(Eval("$ZVER"), "ZIMRA " + VersionText().ToStdString());
    EXPECT_EQ(Eval("$ZRP(\"C:\\site\\pages\\a.zmt\",\"C:\\site\")"), "pages\\a.zmt");
    // The path climbs out of old to the shared folder C:\site and goes down again into img.
    EXPECT_EQ(Eval("$ZRP(\"C:\\site\\img\\b.gif\",\"C:\\site\\old\")"), "..\\img\\b.gif");
    // A path with no common beginning comes back unchanged. One of three characters is still
    // accepted, whereas two characters or none raise a range error.
    EXPECT_EQ(Eval("$ZRP(\"abc\",\"C:\\x\")"), "abc");
    EXPECT_EQ(ErrorCode("W $ZRP(\"ab\",\"C:\\x\")"), Engine::ErrRange);
    EXPECT_EQ(ErrorCode("W $ZRP(\"\",\"\")"), Engine::ErrRange);
    // A key without a message is returned as the text itself.
    EXPECT_EQ(Eval("$ZMES(\"NoSuchKey\")"), "NoSuchKey");
    EXPECT_EQ(Eval("$ZSF(5)"), SpecialFolder(5).ToStdString());
    EXPECT_EQ(Eval("$ZSF(36)_$ZSF(999)"), "");
}

TEST_F(SystemNamesTest, SysSetsShowUserTagInTheCurrentScope) {
    Run("S $ZSYS(\"showusertag\")=1");
    // Points into the scope's own entry, so it is looked up anew after the next assignment instead
    // of being kept.
    const LString* value = Engine::State().Scopes.Current().Get(Engine::ShowUserTagVariable);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "1");
    Run("S $zsys(\"ShowUserTag\")=\"x\"");
    EXPECT_EQ(*Engine::State().Scopes.Current().Get(Engine::ShowUserTagVariable), "x");
    // Any other subscript is ignored.
    const int before = Engine::State().Scopes.Current().Count();
    // Three ignored forms: another subscript, no subscript and one subscript too many. They raise
    // no error and leave no variable behind, which the unchanged count shows.
    Run("S $ZSYS(\"OTHER\")=1,$ZSYS=2,$ZSYS(\"SHOWUSERTAG\",1)=3");
    EXPECT_EQ(Engine::State().Scopes.Current().Count(), before);
    EXPECT_EQ(ErrorCode("S $ZU(\"a\")=1"), Engine::ErrSyntax);
    EXPECT_EQ(ErrorCode("S $ZNOSUCH=1"), Engine::ErrSyntax);
}

} // namespace
