/*
 * Types whole command lines that open (O), select (U), read (R) and close (C) file devices, then
 * checks the bytes left in the folder, the console output or the error code. An item of O gives
 * path, device name, mode, access, sharing, line end and character set, parted by colons, and
 * fields may be left empty. A device opened by one Run stays open for the next until C or an error
 * closes it. The second fixture adds a program folder that holds character set tables.
 */
#include "EngineFixture.h"

#include "common/Config.h"
#include "engine/DeviceStringList.h"
#include "engine/ProjectAccess.h"
#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

// The file commands O, C, U and R, with the project folder in a scratch
// folder.
namespace {

class FileCommandsTest : public EngineTest {
protected:
    // The base set-up has to run first, because it starts the engine. The project settings are
    // shared by the process, so TearDown puts them back.
    void SetUp() override {
        EngineTest::SetUp();
        savedFolder = platform::CurrentFolder();
        Engine::NoProjectAccess().SetFolder(folder.ProgramPath());
        // Style 0 gives CR LF, so the expected bytes do not depend on an earlier setting.
        Engine::NoProjectAccess().SetSaveStyle(0);
    }
    void TearDown() override {
        Engine::NoProjectAccess().SetFolder(LString());
        Engine::NoProjectAccess().SetSaveStyle(-1);
        platform::SetCurrentFolder(savedFolder);
        EngineTest::TearDown();
    }

    // Hides the Code of EngineTest, which builds a code object; here it gives the error code of a
    // line.
    int Code(const std::string& line) { return ErrorOf(line).Code; }

    ScratchFolder folder;
    LString savedFolder;
};

TEST_F(FileCommandsTest, WritingAFileUsesTheSaveStyleOrTheGivenLineEnd) {
    // The ! and the \r inside "y\rz" both become CR LF, and nothing is added after z when the file
    // closes.
    Run("O \"a.txt\":\"F\":\"W\" U \"F\":\"W\" W \"x\",!,\"y\rz\" C \"F\"");
    EXPECT_EQ(folder.Read("a.txt"), "x\r\ny\r\nz");
    Engine::NoProjectAccess().SetSaveStyle(1);
    Run("O \"b.txt\":\"F\":\"W\" U \"F\":\"W\" W \"x\",! C \"F\"");
    EXPECT_EQ(folder.Read("b.txt"), "x\n");
    // The save style is still 1 here, so the CR LF from "0" and "7" shows that a given line end
    // wins over it. The field is an expression: 1+1 gives style 2, a lone CR.
    for (const auto& [style, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"1", "x\n"}, {"2", "x\r"}, {"0", "x\r\n"}, {"7", "x\r\n"}, {"1+1", "x\r"}}) {
        Run("O \"c.txt\":\"F\":\"W\":::" + style + " U \"F\":\"W\" W \"x\",! C \"F\"");
        EXPECT_EQ(folder.Read("c.txt"), bytes) << style;
    }
    EXPECT_EQ(ui.output, "");
}

TEST_F(FileCommandsTest, RelativePathsAreInTheProjectFolder) {
    ScratchFolder other;
    // With another folder current, a path resolved against the current folder would leave the file
    // in the wrong place.
    ASSERT_TRUE(platform::SetCurrentFolder(other.ProgramPath()));
    Run("O \"p.txt\":\"F\":\"W\" C \"F\"");
    EXPECT_TRUE(folder.Exists("p.txt"));
    EXPECT_FALSE(other.Exists("p.txt"));
}

TEST_F(FileCommandsTest, CreationRules) {
    // With no mode, R, T or the unknown letter X the file has to exist already.
    EXPECT_EQ(Code("O \"missing.txt\":\"F\""), Engine::ErrSystem);
    EXPECT_EQ(Code("O \"missing.txt\":\"F\":\"R\""), Engine::ErrSystem);
    EXPECT_EQ(Code("O \"missing.txt\":\"F\":\"T\""), Engine::ErrSystem);
    EXPECT_EQ(Code("O \"missing.txt\":\"F\":\"X\""), Engine::ErrSystem);
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(folder.Exists("missing.txt"));

    Run("O \"n.txt\":\"F\":\"N\" U \"F\":\"W\" W \"new\" C \"F\"");
    EXPECT_EQ(folder.Read("n.txt"), "new");
    // N insists on a new file, so the second open of the same path fails.
    EXPECT_EQ(Code("O \"n.txt\":\"F\":\"N\""), Engine::ErrSystem);

    // A opens or creates and writes from the start; reading works too.
    folder.Write("a.txt", "abcdef");
    // Mode letters may be in lower case. Nothing is truncated: XY replaces ab and cdef stays.
    Run("O \"a.txt\":\"F\":\"a\" U \"F\":\"W\" W \"XY\" C \"F\"");
    EXPECT_EQ(folder.Read("a.txt"), "XYcdef");
    Run("O \"new-a.txt\":\"F\":\"A\" C \"F\"");
    EXPECT_TRUE(folder.Exists("new-a.txt"));

    // T truncates an existing file, W creates or truncates.
    folder.Write("t.txt", "old");
    Run("O \"t.txt\":\"F\":\"T\" U \"F\":\"W\" W \"t\" C \"F\"");
    EXPECT_EQ(folder.Read("t.txt"), "t");
    // Opening with W empties the file even when nothing is written.
    Run("O \"t.txt\":\"F\":\"W\" C \"F\"");
    EXPECT_EQ(folder.Read("t.txt"), "");
}

TEST_F(FileCommandsTest, AccessFollowsTheModeUnlessGiven) {
    folder.Write("r.txt", "line\r\n");
    // Opened for reading only, the file refuses writes.
    EXPECT_EQ(Code("O \"r.txt\":\"F\" U \"F\":\"W\" W \"x\""), Engine::ErrSystem);
    EXPECT_EQ(Code("O \"r.txt\":\"F\":\"R\" U \"F\":\"W\" W \"x\""), Engine::ErrSystem);
    // Write access alone cannot read.
    EXPECT_EQ(Code("O \"r.txt\":\"F\":\"R\":\"W\" U \"F\":\"R\" R X"), Engine::ErrSystem);
    // R X stops before the line end, so X holds "line" alone.
    EXPECT_EQ(Run("O \"r.txt\":\"F\":\"R\":\"rw\" U \"F\":\"R\" R X U \"CON\":\"W\" W X"), "line");
    Run("C \"F\"");
    // An empty access field counts as not given.
    EXPECT_EQ(Run("O \"r.txt\":\"F\":\"R\"::\"\" U \"F\":\"R\" R X U \"CON\":\"W\" W X C \"F\""),
              "line");
    EXPECT_EQ(folder.Read("r.txt"), "line\r\n");
}

TEST_F(FileCommandsTest, SharingLettersDecideWhetherASecondOpenIsAllowed) {
    folder.Write("s.txt", "s");
    // Both items belong to one O, so the first file is still open when the second is tried. With
    // no sharing given, the second open is refused.
    EXPECT_EQ(Code("O \"s.txt\":\"F\",\"s.txt\":\"G\""), Engine::ErrSystem);
    Run("O \"s.txt\":\"F\"::\"R\":\"R\",\"s.txt\":\"G\"::\"R\":\"R\" C \"F\" C \"G\"");
    // A reader that shares reading only refuses a writer.
    EXPECT_EQ(Code("O \"s.txt\":\"F\"::\"R\":\"R\",\"s.txt\":\"G\":\"A\":\"RW\":\"RW\""),
              Engine::ErrSystem);
    // The writer gets in because the first open shares writing as well as reading, and the second
    // shares the reading that the first one does.
    Run("O \"s.txt\":\"F\"::\"R\":\"RW\",\"s.txt\":\"G\":\"A\":\"RW\":\"RW\" C \"F\" C \"G\"");
}

TEST_F(FileCommandsTest, DeviceNamesMustBeNew) {
    folder.Write("d.txt", "");
    // The name matches CON without regard to case, and the message shows it as typed.
    const MError error = ErrorOf("O \"d.txt\":\"con\"");
    EXPECT_EQ(error.Code, Engine::ErrDeviceInUse);
    EXPECT_NE(error.Message().View().find("(con)"), std::string_view::npos);
    // Both opens share reading, so it is the name f, equal to F, that stops the second one and not
    // the file.
    EXPECT_EQ(Code("O \"d.txt\":\"F\"::\"R\":\"R\",\"d.txt\":\"f\"::\"R\":\"R\""),
              Engine::ErrDeviceInUse);
    // The error closed the first one, so the name is free again.
    Run("O \"d.txt\":\"F\" C \"F\"");
}

TEST_F(FileCommandsTest, OpenSyntax) {
    // The file exists, so each line fails on its syntax (after the open).
    folder.Write("x", "");
    // The third line has text after the name, the fourth has one colon more than there are fields,
    // and the sixth ends with a comma that asks for another file. The errors close x again, so the
    // next line can open it.
    for (const char* line : {"O \"x\"", "O \"x\";\"F\"", "O \"x\":\"F\"x", "O \"x\":\"F\"::::::",
                             "O", "O \"x\":\"F\":\"W\",", "O \"x\":\"F\":::::\"y\":1"})
        EXPECT_EQ(Code(line), Engine::ErrSyntax) << line;
}

TEST_F(FileCommandsTest, AnOpenedFileIsNotCurrentUntilUsed) {
    // Closing F while it is the current output gives the output back to the console, where "back"
    // then goes.
    Run("O \"u.txt\":\"F\":\"W\" W \"console\" U \"F\":\"w\" W \"file\" C \"F\" W \"back\"");
    EXPECT_EQ(ui.output, "consoleback");
    EXPECT_EQ(folder.Read("u.txt"), "file");
}

TEST_F(FileCommandsTest, ReadingLinesAndCharacters) {
    // CR LF ends "one", the first LF ends "two", and the second LF makes the third line empty. AB
    // has no line end and comes with the end of the file.
    folder.Write("in.txt", "one\r\ntwo\n\nAB");
    // $ZD is copied into Z before W, because a write resets the flag.
    EXPECT_EQ(Run("O \"in.txt\":\"F\" U \"F\":\"R\" R A,B,C,D S Z=$ZD W "
                  "A,\"|\",B,\"|\",C,\"|\",D,\"|\",Z"),
              "one|two||AB|1");
    Run("C \"F\"");
    folder.Write("chars.txt", "A\xE0");
    // *X and *Y give the byte codes 65 and 224, and Z is 0 since both reads found a byte. The
    // third read finds none: E is empty and F is 1.
    EXPECT_EQ(Run("O \"chars.txt\":\"F\" U \"F\":\"R\" R *X,*Y S Z=$ZD R *E S F=$ZD W "
                  "X,\",\",Y,\",\",Z,\",[\",E,\"],\",F C \"F\""),
              "65,224,0,[],1");
    // A write resets the end flag.
    EXPECT_EQ(Run("W $ZD"), "0");
}

TEST_F(FileCommandsTest, ReadingTheConsole) {
    ui.input = {"typed", "next"};
    EXPECT_EQ(Run("R A,B W A,\"/\",B"), "typed/next");
    // Both queued lines are used up, so C becomes empty and $ZD turns 1.
    EXPECT_EQ(Run("R C S Z=$ZD W \"[\",C,\"]\",Z"), "[]1");
    EXPECT_EQ(Code("R"), Engine::ErrSyntax);
    EXPECT_EQ(Code("R *"), Engine::ErrSyntax);
    // The target has to be a variable, and $ZD is not one.
    EXPECT_EQ(Code("R $ZD"), Engine::ErrSyntax);
    EXPECT_EQ(Code("R A;"), Engine::ErrSyntax);
}

TEST_F(FileCommandsTest, CloseAndUseErrors) {
    // CON and DOC are refused by name with a range error, even though no DOC was added here. The
    // name is judged before the text behind it, so C "CON"x is a range error too.
    for (const auto& [line, code] : std::vector<std::pair<const char*, int>>{
             {"C \"CON\"", Engine::ErrRange},
             {"C \"doc\"", Engine::ErrRange},
             {"C \"nosuch\"", Engine::ErrNoSuchDevice},
             {"C \"CON\"x", Engine::ErrRange},
             {"U \"nosuch\":\"R\"", Engine::ErrNoSuchDevice},
             {"U \"CON\"", Engine::ErrSyntax},
             {"U \"CON\";\"R\"", Engine::ErrSyntax},
             {"U \"CON\":\"\"", Engine::ErrRange},
             {"U \"CON\":\"X\"", Engine::ErrRange},
             {"U \"CON\":\"R\"x", Engine::ErrSyntax},
             {"U \"CON\":", Engine::ErrSyntax},
         })
        EXPECT_EQ(Code(line), code) << line;
    // The whole word "write" is accepted as well as the letter. Selecting the console for reading
    // leaves the output alone, so the 2 follows the 1.
    EXPECT_EQ(Run("U \"con\":\"write\" W 1 U \"CON\":\"r\" W 2"), "12");
}

TEST_F(FileCommandsTest, CloseOfTheCurrentDevicesGivesThemBackToTheConsole) {
    std::vector<LString> page;
    // DOC is now the output, so the console has to be selected again before W A can be seen in
    // ui.output.
    Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(page));
    folder.Write("in.txt", "x\r\n");
    // F is the current input when it closes, and the input has to go back to the console, which
    // the next R shows.
    Run("O \"in.txt\":\"F\" U \"F\":\"R\" C \"F\"");
    ui.input = {"from console"};
    Run("R A U \"CON\":\"W\" W A");
    EXPECT_EQ(ui.output, "from console");
}

TEST_F(FileCommandsTest, AnErrorClosesEveryFileDevice) {
    Run("O \"e.txt\":\"F\":\"W\" U \"F\":\"W\" W \"kept\"");
    // The error comes from a later line than the one that opened F, and still closes it with its
    // text written.
    EXPECT_EQ(Code("W 1/0"), Engine::ErrDivisionByZero);
    EXPECT_EQ(folder.Read("e.txt"), "kept");
    EXPECT_EQ(Code("C \"F\""), Engine::ErrNoSuchDevice);
    EXPECT_EQ(Run("W \"console\""), "console");
}

// Keeps the tables in a folder of their own that serves as the program folder, apart from the
// project folder where the data files are.
class CharacterSetTest : public FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        savedProgramDir = ProgramDir();
        SetProgramDir(tables.ProgramPath());
        // A table that swaps the bytes 'a' and 'b' of the declared set.
        swap = std::string(256, '\0');
        for (int i = 0; i < 256; ++i)
            swap[i] = static_cast<char>(i);
        std::swap(swap['a'], swap['b']);
    }
    // Undone in reverse order: the program folder first, then what the base fixtures set.
    void TearDown() override {
        SetProgramDir(savedProgramDir);
        FileCommandsTest::TearDown();
    }
    // The name is pasted between quotes in the typed line. "bac" means the table was used, "abc"
    // that the text went out unchanged.
    std::string WrittenWith(const std::string& set) {
        Run("O \"cs.txt\":\"F\":\"W\"::::\"" + set + "\" U \"F\":\"W\" W \"abc\" C \"F\"");
        return folder.Read("cs.txt");
    }

    ScratchFolder tables;
    LString savedProgramDir;
    std::string swap;
};

TEST_F(CharacterSetTest, APlainNameWithA256ByteTableRecodes) {
    tables.Write("swap.chs", swap);
    // Digits, hyphen, underscore and dots are allowed in a name.
    tables.Write("my-set_1.0.chs", swap);
    EXPECT_EQ(WrittenWith("swap"), "bac");
    EXPECT_EQ(WrittenWith("my-set_1.0"), "bac");
    EXPECT_EQ(WrittenWith(""), "abc");
    // The table applies to reading as well, and X comes back without the line end.
    folder.Write("in.txt", "abc\r\n");
    EXPECT_EQ(Run("O \"in.txt\":\"F\":::::\"swap\" U \"F\":\"R\" R X C \"F\" W X"), "bac");
}

TEST_F(CharacterSetTest, OtherNamesAndOtherTableSizesGiveNoTable) {
    // A table needs exactly 256 bytes: 255 and 257 are both refused, and the text is then written
    // as it is, with no error.
    tables.Write("short.chs", swap.substr(0, 255));
    tables.Write("long.chs", swap + "x");
    // The table exists below the program folder, but a name with a path separator does not reach
    // it.
    tables.Write("sub/nested.chs", swap);
    // Tables are not looked up in the project folder, and giving the full path does not help.
    folder.Write("local.chs", swap);
    EXPECT_EQ(WrittenWith("short"), "abc");
    EXPECT_EQ(WrittenWith("long"), "abc");
    EXPECT_EQ(WrittenWith("missing"), "abc");
    EXPECT_EQ(WrittenWith("sub\\\\nested"), "abc");
    EXPECT_EQ(WrittenWith("sub/nested"), "abc");
    EXPECT_EQ(WrittenWith(folder.ProgramPath().ToStdString() + "\\\\local"), "abc");
    EXPECT_EQ(WrittenWith("swap x"), "abc");
}

TEST_F(CharacterSetTest, TheProgramsOwnSetIsNotRecoded) {
    tables.Write("own.chs", swap);
    // The configuration is shared by the process, so the old value is put back at the end.
    const LString saved = GetConfig("CharSet");
    // The table exists and would give bac, but a set with the same name as CharSet is written
    // unchanged.
    SetConfig("CharSet", "own");
    EXPECT_EQ(WrittenWith("own"), "abc");
    SetConfig("CharSet", saved);
}

} // namespace
