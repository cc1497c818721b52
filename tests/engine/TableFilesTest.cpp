/*
 * Checks the table files behind the ^ variables, from the byte format through loading and saving
 * to dropping a table. Lines run by the engine reach a TableRegistry, which loads a file when its
 * table is first used, keeps changes in memory and writes them on a flush, a close or a drop.
 * Replacement FileOps objects make single steps of a save fail or stop, to show that a complete
 * file remains. A second registry on the same folder plays another process, whose saved changes
 * have to be merged. Opening a table changes the current folder, so the fixture saves and restores
 * it.
 */
#include "EngineFixture.h"

#include "common/Messages.h"
#include "engine/FlushTimer.h"
#include "engine/TableFile.h"
#include "engine/TableRegistry.h"
#include "engine/VariableAccess.h"
#include "platform/FileOps.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScratchFolder.h"

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Nine bytes: the four characters and five zeros. The s suffix keeps the zeros, where a plain
// literal would end at the first one.
const std::string Header = "^zrk\0\0\0\0\0"s;

// A 16-bit length and the bytes.
std::string Field(const std::string& bytes) {
    // The low byte comes first: a text of 3 bytes starts with 03 00. Longer texts than 65535 bytes
    // would lose the upper part of their length, so callers stay below that.
    return std::string{static_cast<char>(bytes.size() & 0xFF),
                       static_cast<char>((bytes.size() >> 8) & 0xFF)} +
           bytes;
}

std::string Record(const std::string& key, const std::string& value) {
    return Field(key) + Field(value);
}

// The entries of a table as "key=value;" in key order, byte 1 shown as "|".
std::string Contents(const TVariables& table) {
    std::string text;
    for (const auto& [key, value] : table.Items()) {
        // A copy, because the keys of the table can't be changed in place.
        std::string k = key.ToStdString();
        for (char& c : k)
            if (c == '\1')
                c = '|';
        text += k + "=" + value.ToStdString() + ";";
    }
    return text;
}

// Every file operation fails.
class BrokenDisk : public platform::FileOps {
public:
    // With Open failing, a save gets no descriptor to sync or close, so those two operations
    // aren't overridden.
    int Open(const char*, int, mode_t) override { return Fail(); }
    ssize_t Write(int, const void*, size_t) override { return Fail(); }
    int Rename(const char*, const char*) override { return Fail(); }
    int RenameNoReplace(const char*, const char*) override { return Fail(); }
    int Link(const char*, const char*) override { return Fail(); }
    int Unlink(const char*) override { return Fail(); }

private:
    static int Fail() {
        // The error number matters: the text of the message box is checked against the description
        // of a full disk.
        errno = ENOSPC;
        return -1;
    }
};

// Records the message boxes and answers them from a list (then with the
// default button); an action may run while a box is open.
class AnsweringUi : public RecordingUi {
public:
    std::vector<std::string> boxes;
    std::vector<unsigned> flags;
    std::vector<int> answers;
    std::function<void()> whileOpen;

    int MessageBox(const LString& text, const LString&, unsigned boxFlags) override {
        boxes.push_back(text.ToStdString());
        flags.push_back(boxFlags);
        // Runs before the answer is given, while the flush that opened the box is still in
        // progress. Tests use this to change tables or to tick the timer at that moment.
        if (whileOpen)
            whileOpen();
        if (answers.empty())
            return MessageBoxFlags::DefaultButton(boxFlags);
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

class TableFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything else, since opening a table makes the table's folder current.
        savedFolder = platform::CurrentFolder();
        SetUi(&ui);
        Engine::Initialize();
        // The check on invalid names expects exactly this one entry in the folder listing, which
        // proves that nothing else was written.
        project.Write("placeholder", "");
        library.Write("placeholder", "");
        Engine::SetTableStore(&tables);
    }
    void TearDown() override {
        // tables and ui are members and end after this function, so the engine has to drop its
        // pointers to both here.
        Engine::SetTableStore(nullptr);
        Engine::Initialize();
        SetUi(nullptr);
        UnloadMessages();
        platform::SetCurrentFolder(savedFolder);
    }

    TableRegistry::Folders Folders() {
        // The folders are functions asked when a table is opened, so a test can move the project
        // folder halfway through. They hold this, so a registry made from them may not outlive the
        // fixture.
        return {[this] { return library.ProgramPath(); }, [this] { return projectFolder; }};
    }
    void Run(const std::string& line) { Engine::RunLine(LString(line)); }
    std::string Eval(const std::string& expression) {
        ui.output.clear();
        Run("W " + expression);
        return ui.output;
    }
    MError ErrorOf(const std::string& line) {
        try {
            Run(line);
        } catch (const MError& error) {
            return error;
        }
        ADD_FAILURE() << "no error from: " << line;
        // The failure is already recorded. The code -1 also makes the caller's comparison fail
        // instead of passing by chance.
        return MError(-1);
    }
    // Opens the table without a script line, so the error can't carry a position yet. ErrorOf
    // shows the other half: the interpreter adds it.
    int OpenError(const std::string& name) {
        try {
            tables.OpenTable(LString(name));
        } catch (const MError& error) {
            EXPECT_FALSE(error.Located);
            return error.Code;
        }
        return -1;
    }

    AnsweringUi ui;
    ScratchFolder project;
    ScratchFolder library;
    LString projectFolder = project.ProgramPath();
    // Declared after the folders it refers to, so it is built after them and destroyed before
    // them.
    TableRegistry tables{Folders()};
    LString savedFolder;
};

// ------------------------------------------------------------ the format

TEST(TableFileFormat, MagicFormatWordAndRecordsInKeyOrder) {
    GArray table(LString("T"), LString("\\tmp"));
    table.Set("b", LString("2"));
    // The order ignores case: a, then its descendant A with x, then b. Byte order would put the
    // capital A first. The stored spelling is written unchanged.
    table.Set("A\1x", LString(""));
    table.Set("a", LString("1"));
    std::string bytes;
    ASSERT_TRUE(TableFile::Format(table, bytes));
    EXPECT_EQ(bytes, Header + Record("a", "1") + Record("A\1x", "") + Record("b", "2"));
}

TEST(TableFileFormat, ParseGivesTheDocumentedErrors) {
    // The contents column shows what is in the table after Parse has returned. Records read before
    // an error stay in it, as in "k=v;" with a damaged tail, so a table with a nonzero code must
    // not be used as if it were complete.
    const struct {
        std::string bytes;
        int code;
        std::string contents;
    } cases[] = {
        {Header, 0, ""},
        {Header + Record("k", "v"), 0, "k=v;"},
        {"", Engine::ErrTableDamaged, ""},
        {"^zrk", Engine::ErrTableDamaged, ""},
        {"^zrq\0\0\0\0\0"s, Engine::ErrTableDamaged, ""},
        {"^ZRK\0\0\0\0\0"s, Engine::ErrTableDamaged, ""},
        {"^zrk\0\0\0\0"s, Engine::ErrTableDamaged, ""},
        {"^zrk\0\1\0\0\0"s, Engine::ErrTableVersion, ""},
        {"^zrk\0\0\0\0\1"s, Engine::ErrTableVersion, ""},
        // A lone length byte after the last record.
        {Header + Record("k", "v") + "\1", Engine::ErrTableDamaged, "k=v;"},
        // A key cut short.
        {Header + "\5\0ab"s, Engine::ErrSystem, ""},
        // A key without value, with half a value length, with a value cut short.
        {Header + Field("k"), Engine::ErrTableDamaged, ""},
        {Header + Field("k") + "\1", Engine::ErrTableDamaged, ""},
        {Header + Field("k") + "\3\0x"s, Engine::ErrTableDamaged, ""},
        // A length that points far past the end.
        {Header + Record("a", "1") + "\xff\xff"s, Engine::ErrSystem, "a=1;"},
        // Keys differing only in case are one node; records out of order are sorted.
        {Header + Record("b", "1") + Record("a", "2") + Record("A", "3"), 0, "a=3;b=1;"},
        {Header + Record("", "root") + Record("x\1y", "z"), 0, "=root;x|y=z;"},
    };
    for (const auto& c : cases) {
        GArray table(LString("T"), LString("\\tmp"));
        EXPECT_EQ(TableFile::Parse(c.bytes, table), c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Contents(table), c.contents) << testing::PrintToString(c.bytes);
    }
}

TEST(TableFileFormat, RandomBytesGiveATableOrAnError) {
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        // Odd rounds begin with a valid header, as purely random bytes would hardly ever get past
        // it to the records.
        std::string bytes = round % 2 ? Header : std::string();
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i)
            bytes += static_cast<char>(random() % (round % 3 ? 256 : 4));
        GArray table(LString("T"), LString("\\tmp"));
        const int code = TableFile::Parse(bytes, table);
        EXPECT_TRUE(code == 0 || code == Engine::ErrSystem || code == Engine::ErrTableDamaged ||
                    code == Engine::ErrTableVersion)
            << code;
        // Contents are compared, not bytes: the input may have records out of order or repeated,
        // and writing puts them into one sorted set.
        if (code == 0) {
            // What was read is written back the same way.
            std::string again;
            ASSERT_TRUE(TableFile::Format(table, again));
            GArray copy(LString("T"), LString("\\tmp"));
            EXPECT_EQ(TableFile::Parse(again, copy), 0);
            EXPECT_EQ(Contents(copy), Contents(table));
        }
    }
}

TEST(TableFileFormat, KeysAndValuesPastTheLengthWordAreRefused) {
    GArray table(LString("T"), LString("\\tmp"));
    table.Set(std::string(65535, 'k'), LString('v', 65535));
    // Clears the mark left by the accepted entry, so that the check below can show that a refused
    // Set leaves the table unmodified.
    table.SetModified(false);
    // First a key that is one byte too long with a short value, then a short key with a value that
    // is one byte too long.
    for (const auto& [key, value] :
         {std::pair<std::string, int>{std::string(65536, 'k'), 1}, {"k", 65536}}) {
        try {
            table.Set(key, LString('v', value));
            ADD_FAILURE() << "accepted " << key.size() << " / " << value;
        } catch (const MError& error) {
            EXPECT_EQ(error.Code, Engine::ErrRange);
        }
    }
    EXPECT_EQ(table.Count(), 1);
    EXPECT_FALSE(table.IsModified());
    std::string bytes;
    ASSERT_TRUE(TableFile::Format(table, bytes));
    GArray copy(LString("T"), LString("\\tmp"));
    EXPECT_EQ(TableFile::Parse(bytes, copy), 0);
    EXPECT_EQ(copy.Get(std::string(65535, 'k'))->Length(), 65535);
}

TEST(TableFileFormat, ChangesMarkTheTableModified) {
    const std::vector<std::pair<const char*, std::function<void(GArray&)>>> changes = {
        {"Set", [](GArray& t) { t.Set("b", LString("2")); }},
        {"Remove", [](GArray& t) { t.Remove("a"); }},
        {"KillTree", [](GArray& t) { t.KillTree("a"); }},
        {"Clear", [](GArray& t) { t.Clear(); }},
    };
    for (const auto& [name, change] : changes) {
        GArray table(LString("T"), LString("\\tmp"));
        // Load fills the table the way reading a file does and leaves it unmodified. Otherwise
        // each table that was merely read would be written again at the next flush.
        table.Load("a", "1");
        EXPECT_FALSE(table.IsModified()) << name;
        change(table);
        EXPECT_TRUE(table.IsModified()) << name;
    }
}

// ------------------------------------------------------------ names

TEST(TableNames, OnlyAnOptionalPercentAndLettersAndDigits) {
    // A percent sign alone is a name, and a digit may come first.
    for (const char* name : {"T", "t1", "%LIB", "%", "%a9", "ABCdef123", "9a"})
        EXPECT_TRUE(TableRegistry::IsValidName(name)) << name;
    // The name becomes the file name "name.^", so dots, slashes, backslashes and colons have to be
    // refused: they could lead out of the table folder.
    for (const char* name :
         {"", "a.b", "..", "..\\x", "a\\b", "a/b", "\\x", "C:x", "%%a", "a%", "a b", "a\1b", "ab~"})
        EXPECT_FALSE(TableRegistry::IsValidName(name)) << name;
}

TEST_F(TableFilesTest, InvalidNamesRaiseSyntaxErrorsAndWriteNothing) {
    EXPECT_EQ(OpenError("..\\x"), Engine::ErrSyntax);
    EXPECT_EQ(OpenError(""), Engine::ErrSyntax);
    // Indirection through @ brings in a name as text at run time, so it must pass the same check
    // as the direct call above.
    const MError error = ErrorOf("S @\"^..\\evil\"=1");
    EXPECT_EQ(error.Code, Engine::ErrSyntax);
    EXPECT_TRUE(error.Located);
    EXPECT_EQ(ErrorOf("W $D(@\"^a.b\")").Code, Engine::ErrSyntax);
    EXPECT_THROW(tables.DropTable(LString("a\\b")), MError);
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_EQ(project.List(), std::vector<std::string>{"placeholder"});
}

// ------------------------------------------------------------ loading

TEST_F(TableFilesTest, AMissingFileOpensAnEmptyTableWhoseNodesAreUndefined) {
    // The failed read has still opened and registered the table. A table without changes isn't
    // written, so no file appears.
    EXPECT_EQ(ErrorOf("W ^T(1)").Code, Engine::ErrUndefined);
    ASSERT_NE(tables.FindTable(LString("T")), nullptr);
    EXPECT_EQ(tables.FindTable(LString("T"))->Count(), 0);
    EXPECT_FALSE(project.Exists("T.^"));
}

TEST_F(TableFilesTest, LoadsTheFileAndItsErrorsAreRaisedAtThePosition) {
    // The second key is split into two literals because "\12" would be read as one octal escape
    // instead of byte 1 and the digit 2.
    project.Write("Good.^", Header + Record("1", "one") +
                                Record("1\1"
                                       "2",
                                       "sub"));
    EXPECT_EQ(Eval("^GOOD(1),\"/\",^good(1,2),\"/\",$D(^Good(1))"), "one/sub/11");
    project.Write("Empty.^", Header);
    EXPECT_EQ(Eval("$D(^Empty(1))"), "0");

    const struct {
        const char* name;
        std::string bytes;
        int code;
    } damaged[] = {
        {"Extra", Header + Record("k", "v") + "x", Engine::ErrTableDamaged},
        {"Version", "^zrk\0\1\0\0\0"s, Engine::ErrTableVersion},
        {"Magic", "PK\3\4 not a table", Engine::ErrTableDamaged},
        {"Short", "^zr", Engine::ErrTableDamaged},
        {"Cut", Header + "\x40\0abc"s, Engine::ErrSystem},
    };
    for (const auto& d : damaged) {
        project.Write(std::string(d.name) + ".^", d.bytes);
        // The valid first argument moves the reference away from the start of the line: counted
        // from 0, the ^ stands in column 4.
        const MError error = ErrorOf("W 1,^" + std::string(d.name) + "(1)");
        EXPECT_EQ(error.Code, d.code) << d.name;
        EXPECT_TRUE(error.Located) << d.name;
        EXPECT_EQ(error.Column, 4) << d.name;
        EXPECT_EQ(tables.FindTable(LString(d.name)), nullptr) << d.name;
    }
}

TEST_F(TableFilesTest, ATableWhoseLoadFailedIsNotRegisteredAndItsFileSurvives) {
    // One good record and a stray byte. Had the half-loaded table been registered, the flush or
    // the close could replace the file and lose the rest.
    const std::string damaged = Header + Record("keep", "me") + "\1";
    project.Write("T.^", damaged);
    EXPECT_EQ(ErrorOf("S ^T(\"new\")=1").Code, Engine::ErrTableDamaged);
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_TRUE(tables.FlushTables());
    tables.CloseTables();
    EXPECT_EQ(project.Read("T.^"), damaged);
    EXPECT_FALSE(project.Exists("T.^.bak"));
}

TEST_F(TableFilesTest, AFolderThatCannotBeMadeCurrentGivesError6) {
    // This folder doesn't exist, so it can't be made current and the open fails before any file is
    // looked for.
    projectFolder = project.ProgramPath("missing");
    EXPECT_EQ(OpenError("T"), Engine::ErrSystem);
    EXPECT_EQ(tables.Count(), 0);
}

TEST_F(TableFilesTest, FileNamesAreFoundWithoutRegardToCase) {
    project.Write("tbl.^", Header + Record("a", "lower file"));
    EXPECT_EQ(Eval("^TBL(\"A\")"), "lower file");
    Run("S ^Tbl(\"b\")=2");
    EXPECT_EQ(tables.Count(), 1);
    // The save goes back to the file that was found. Using the spelling of the script would leave
    // a second file, Tbl.^, on a file system that tells case apart.
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_EQ(project.Read("tbl.^"), Header + Record("a", "lower file") + Record("b", "2"));
    EXPECT_FALSE(project.Exists("Tbl.^"));
}

TEST_F(TableFilesTest, KeysDifferingOnlyInCaseAddressTheSameNode) {
    Run("S ^T(\"abc\")=1,^T(\"ABC\")=2");
    EXPECT_EQ(Eval("^T(\"aBc\")"), "2");
    EXPECT_EQ(tables.FindTable(LString("t"))->Count(), 1);
}

TEST_F(TableFilesTest, PercentTablesLiveInTheLibraryFolder) {
    library.Write("%Shared.^", Header + Record("x", "from the library"));
    EXPECT_EQ(Eval("^%SHARED(\"x\")"), "from the library");
    // A leading percent sign selects the library folder for new files as well as for existing
    // ones.
    Run("S ^%New(1)=1");
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_TRUE(library.Exists("%New.^"));
    EXPECT_FALSE(project.Exists("%New.^"));
}

TEST_F(TableFilesTest, ATableKeepsTheFolderItWasOpenedFrom) {
    Run("S ^T(1)=1");
    ScratchFolder other;
    // T was opened before the move and is still saved in the old folder. U is opened after it and
    // goes to the new one.
    projectFolder = other.ProgramPath();
    Run("S ^T(2)=2,^U(1)=1");
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_EQ(project.Read("T.^"), Header + Record("1", "1") + Record("2", "2"));
    EXPECT_FALSE(other.Exists("T.^"));
    EXPECT_TRUE(other.Exists("U.^"));
}

TEST_F(TableFilesTest, LoadingMakesTheTableFolderCurrentAndFlushRestoresIt) {
    ScratchFolder elsewhere;
    platform::SetCurrentFolder(elsewhere.ProgramPath());
    Run("S ^T(1)=1");
    EXPECT_EQ(platform::CurrentFolder(), project.ProgramPath());
    // The flush has to enter the project folder to save T, so being back in elsewhere afterwards
    // shows that it restored the folder.
    platform::SetCurrentFolder(elsewhere.ProgramPath());
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_EQ(platform::CurrentFolder(), elsewhere.ProgramPath());
}

// ------------------------------------------------------------ saving

TEST_F(TableFilesTest, ATimerTickWritesTheFileAndKeepsThePreviousAsBak) {
    const std::string before = Header + Record("1", "old");
    project.Write("T.^", before);
    FlushTimer timer(tables);
    Run("S ^T(1)=\"new\"");
    // The assignment has changed memory only. The file changes at the tick.
    EXPECT_EQ(project.Read("T.^"), before);
    timer.Tick();
    EXPECT_EQ(project.Read("T.^"), Header + Record("1", "new"));
    EXPECT_EQ(project.Read("T.^.bak"), before);
    EXPECT_FALSE(tables.FindTable(LString("T"))->IsModified());
    // An unchanged table is not written again.
    project.Write("T.^.bak", "untouched");
    timer.Tick();
    EXPECT_EQ(project.Read("T.^.bak"), "untouched");
    EXPECT_TRUE(timer.IsEnabled());
}

TEST_F(TableFilesTest, ANewFileLeavesAnOlderBackupAlone) {
    // There is no T.^ yet, so the save has no previous file to keep and mustn't touch this backup.
    project.Write("T.^.bak", "older backup");
    Run("S ^T(1)=1");
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_EQ(project.Read("T.^"), Header + Record("1", "1"));
    EXPECT_EQ(project.Read("T.^.bak"), "older backup");
}

TEST_F(TableFilesTest, SavedTablesLoadBackTheSame) {
    // The value holds the bytes 0, 1 and 255 and the key contains quotes, so neither zero bytes
    // nor the byte that joins subscripts may upset the format.
    Run("S ^T(\"b\")=2,^T(\"a\",1)=\"x\",^T(\"a\")=1,^T(\"\"\"q\"\"\")=$C(0,1,255)");
    EXPECT_TRUE(tables.FlushTables());
    // A new registry has nothing in memory and must read the file.
    TableRegistry again(Folders());
    EXPECT_EQ(Contents(again.OpenTable(LString("T"))), Contents(*tables.FindTable(LString("T"))));
    EXPECT_EQ(Contents(again.OpenTable(LString("t"))), "\"q\"=\0\1\xff;a=1;a|1=x;b=2;"s);
}

TEST_F(TableFilesTest, TooLongKeysAndValuesAreRefusedAtTheAssignment) {
    Run("S ^T(1)=\"kept\"");
    // Both values are variables of the scope, which accepts the longer one. The limit belongs to
    // table files and is enforced when a table entry is set, not later at the save.
    Engine::State().Scopes.Current().Set("BIG", LString('x', 65536));
    Engine::State().Scopes.Current().Set("MAX", LString('y', 65535));
    LoadMessages(platform::FromNativePath(ZIMRA_BIN_DIR "/english.mes"));
    const MError value = ErrorOf("S ^T(2)=BIG");
    EXPECT_EQ(value.Code, Engine::ErrRange);
    EXPECT_TRUE(value.Located);
    EXPECT_EQ(value.Message(),
              "Value out of range (a key or value of a table file holds at most 65535 bytes)");
    EXPECT_EQ(ErrorOf("S ^T(BIG)=1").Code, Engine::ErrRange);
    // The key is the subscripts joined by byte 1: 65535 + 1 + 1 bytes.
    EXPECT_EQ(ErrorOf("S ^T(MAX,1)=1").Code, Engine::ErrRange);
    Run("S ^T(3)=MAX");
    EXPECT_TRUE(tables.FlushTables());
    TableRegistry again(Folders());
    GArray& table = again.OpenTable(LString("T"));
    EXPECT_EQ(*table.Get("1"), "kept");
    EXPECT_EQ(table.Get("2"), nullptr);
    EXPECT_EQ(table.Get("3")->Length(), 65535);
}

TEST_F(TableFilesTest, AFailingStepOfTheSaveLeavesTheOldFileOrTheNewOne) {
    const std::string before = Header + Record("1", "old");
    const std::string after = Header + Record("1", "new");
    // Each round lets a later file operation fail. A failing operation is always among those
    // counted, so failAt passes the count only in the round where nothing failed: with six
    // operations that is round 7.
    for (int failAt = 1;; ++failAt) {
        project.Write("T.^", before);
        TableRegistry registry(Folders());
        // The change is made before the failing operations are installed, so the count covers the
        // save alone.
        registry.OpenTable(LString("T")).Set("1", LString("new"));
        bool failed;
        int operations;
        {
            FailingFileOps ops(failAt);
            platform::ScopedFileOps scope(ops);
            // SaveTable returns true when the save failed.
            failed = registry.SaveTable(*registry.FindTable(LString("T")));
            operations = ops.Count();
        }
        const std::string now = project.Read("T.^");
        if (failed) {
            // Which of the two remains depends on whether the step failed before or after the new
            // file took its place. A mixture or a shortened file is never allowed.
            EXPECT_TRUE(now == before || now == after) << "failing operation " << failAt;
            // The mark has to stay, since a flush passes over unmodified tables and the change
            // would not be tried again.
            EXPECT_TRUE(registry.FindTable(LString("T"))->IsModified());
            EXPECT_NE(platform::LastError(), 0);
        } else {
            EXPECT_EQ(now, after) << "failing operation " << failAt;
        }
        // A temporary file left behind by a failed save would show up in this list.
        for (const std::string& name : project.List()) {
            EXPECT_TRUE(name == "T.^" || name == "T.^.bak" || name == "placeholder")
                << name << " left by failing operation " << failAt;
        }
        if (project.Exists("T.^.bak")) {
            EXPECT_EQ(project.Read("T.^.bak"), before) << "failing operation " << failAt;
        }
        // The next save works.
        EXPECT_FALSE(registry.SaveTable(*registry.FindTable(LString("T"))));
        EXPECT_EQ(project.Read("T.^"), after);
        // Removed so that the next round starts without a backup, like the first.
        std::filesystem::remove(project.Native("T.^.bak"));
        if (failAt > operations)
            break;
    }
}

TEST_F(TableFilesTest, AFailingStepOfAMergingSaveLeavesTheOtherFileOrTheMergedOne) {
    const std::string theirs = Header + Record("1", "old") + Record("2", "theirs");
    const std::string merged = Header + Record("1", "new") + Record("2", "theirs");
    for (int failAt = 1;; ++failAt) {
        project.Write("T.^", Header + Record("1", "old"));
        std::filesystem::remove(project.Native("T.^.bak"));
        TableRegistry registry(Folders());
        // Opened before the other registry saves, so this table doesn't know record 2. Its save
        // has to find that record in the file.
        registry.OpenTable(LString("T")).Set("1", LString("new"));
        {
            TableRegistry other(Folders());
            other.OpenTable(LString("T")).Set("2", LString("theirs"));
            ASSERT_FALSE(other.SaveTable(*other.FindTable(LString("T"))));
        }
        bool failed;
        int operations;
        {
            FailingFileOps ops(failAt);
            platform::ScopedFileOps scope(ops);
            failed = registry.SaveTable(*registry.FindTable(LString("T")));
            operations = ops.Count();
        }
        const std::string now = project.Read("T.^");
        if (failed) {
            // The other process has already saved, so its record 2 must be there in both outcomes.
            EXPECT_TRUE(now == theirs || now == merged) << "failing operation " << failAt;
            EXPECT_TRUE(registry.FindTable(LString("T"))->IsModified());
            EXPECT_NE(platform::LastError(), 0);
        } else {
            EXPECT_EQ(now, merged) << "failing operation " << failAt;
        }
        for (const std::string& name : project.List()) {
            EXPECT_TRUE(name == "T.^" || name == "T.^.bak" || name == "placeholder")
                << name << " left by failing operation " << failAt;
        }
        // The next save works and still merges.
        EXPECT_FALSE(registry.SaveTable(*registry.FindTable(LString("T"))));
        EXPECT_EQ(project.Read("T.^"), merged) << "failing operation " << failAt;
        if (failAt > operations)
            break;
    }
}

// Stops the save at the N-th file operation as a crash would: nothing after
// it runs, not even the clean-up.
class CrashingOps : public platform::FileOps {
public:
    // Not derived from std::exception, so a handler for std::exception lets it pass up to the
    // test.
    struct Crash {};
    explicit CrashingOps(int crashAt) : FCrashAt(crashAt) {}
    int Count() const { return FCount; }
    int Open(const char* path, int flags, mode_t mode) override {
        // Counted before the real call, so the operation at which the crash happens isn't carried
        // out.
        Step();
        return FileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t count) override {
        Step();
        return FileOps::Write(fd, data, count);
    }
    int Fsync(int fd) override {
        Step();
        return FileOps::Fsync(fd);
    }
    int Close(int fd) override {
        Step();
        return FileOps::Close(fd);
    }
    int Rename(const char* a, const char* b) override {
        Step();
        return FileOps::Rename(a, b);
    }
    int RenameNoReplace(const char* a, const char* b) override {
        Step();
        return FileOps::RenameNoReplace(a, b);
    }
    int Link(const char* a, const char* b) override {
        Step();
        return FileOps::Link(a, b);
    }
    int Unlink(const char* path) override {
        Step();
        return FileOps::Unlink(path);
    }

private:
    void Step() {
        // Counts from 1. A limit beyond the last operation never throws, and the save then runs to
        // its end.
        if (++FCount == FCrashAt)
            throw Crash{};
    }
    int FCrashAt;
    int FCount = 0;
};

TEST_F(TableFilesTest, ACrashAtAnyStepOfTheSaveLeavesTheOldFileOrTheNewOne) {
    const std::string before = Header + Record("1", "old");
    const std::string after = Header + Record("1", "new");
    for (int crashAt = 1;; ++crashAt) {
        // A new folder for each round, since a crash may leave temporary files that would disturb
        // the next one.
        ScratchFolder disk;
        disk.Write("T.^", before);
        // The table name has no percent sign, so the library folder isn't needed and may be empty.
        TableRegistry registry({[] { return LString(); }, [&] { return disk.ProgramPath(); }});
        registry.OpenTable(LString("T")).Set("1", LString("new"));
        bool crashed = false;
        int operations;
        {
            CrashingOps ops(crashAt);
            platform::ScopedFileOps scope(ops);
            try {
                registry.SaveTable(*registry.FindTable(LString("T")));
            } catch (const CrashingOps::Crash&) {
                crashed = true;
            }
            operations = ops.Count();
        }
        const std::string now = disk.Read("T.^");
        EXPECT_TRUE(now == before || now == after) << "crash at operation " << crashAt;
        // The first round without a crash has gone through all the steps, so the loop can end.
        if (!crashed) {
            EXPECT_EQ(now, after);
            break;
        }
        // After the restart the table loads and saves again.
        TableRegistry restarted({[] { return LString(); }, [&] { return disk.ProgramPath(); }});
        restarted.OpenTable(LString("T")).Set("2", LString("x"));
        EXPECT_FALSE(restarted.SaveTable(*restarted.FindTable(LString("T"))))
            << "crash at operation " << crashAt;
        // Ends the test if the save never completes, which would otherwise loop forever.
        ASSERT_LT(crashAt, 100) << "operations: " << operations;
    }
}

// ------------------------------------------------------------ other processes

// Two registries on the same folder stand for two processes; each opens the
// table before the other one saves.
using Change = std::function<void(GArray&)>;

TEST_F(TableFilesTest, ASaveAppliesItsOwnChangesOntoWhatAnotherProcessSavedMeanwhile) {
    const auto sub = [](const std::string& key, const std::string& subscript) {
        return key + '\1' + subscript;
    };
    const std::string base = Header + Record("a", "1") + Record("k", "k") +
                             Record(sub("k", "1"), "k1") + Record(sub("k", "2"), "k2") +
                             Record("z", "z");
    const auto set = [](std::string key, std::string value) -> Change {
        return [=](GArray& t) { t.Set(key, LString(value)); };
    };
    // Runs a and then b on the same table, for cases where the order of two changes matters.
    const auto both = [](Change a, Change b) -> Change {
        return [=](GArray& t) {
            a(t);
            b(t);
        };
    };
    const Change killK = [](GArray& t) { t.KillTree("k"); };
    // The expected contents show that a save repeats its changes on the file as it is now. A kill
    // is repeated as a kill of the whole tree: the other process adds a third node under k, this
    // one has killed k, and only a and z remain, although this process never saw that node.
    const struct {
        const char* name;
        Change first; // the other process, saved first
        Change last;  // this process, saved last
        std::string contents;
    } cases[] = {
        {"different nodes are all kept", set("b", "B"), set("c", "C"),
         "a=1;b=B;c=C;k=k;k|1=k1;k|2=k2;z=z;"},
        {"the later save's value wins", set("a", "first"), set("a", "last"),
         "a=last;k=k;k|1=k1;k|2=k2;z=z;"},
        {"keys differing in case are one node", set("B", "first"), set("b", "last"),
         "a=1;B=last;k=k;k|1=k1;k|2=k2;z=z;"},
        {"a kill saved last removes what the other saved under it", set(sub("k", "3"), "k3"), killK,
         "a=1;z=z;"},
        {"a kill saved first leaves a node set later", killK, set(sub("k", "3"), "k3"),
         "a=1;k|3=k3;z=z;"},
        {"a node set again after the kill stays", set(sub("k", "3"), "k3"),
         both(killK, set(sub("k", "1"), "again")), "a=1;k|1=again;z=z;"},
        {"a node removed alone keeps its descendants", set(sub("k", "3"), "k3"),
         [](GArray& t) { t.Remove("k"); }, "a=1;k|1=k1;k|2=k2;k|3=k3;z=z;"},
        {"a node set and then killed here is killed", set("z", "other"),
         both(set("z", "mine"), [](GArray& t) { t.KillTree("z"); }), "a=1;k=k;k|1=k1;k|2=k2;"},
        {"a cleared table keeps only what was set after", set("b", "B"),
         both([](GArray& t) { t.Clear(); }, set("n", "N")), "n=N;"},
        {"a node the other process killed and this one set", killK, set(sub("k", "2"), "mine"),
         "a=1;k|2=mine;z=z;"},
    };
    for (const auto& c : cases) {
        project.Write("T.^", base);
        std::filesystem::remove(project.Native("T.^.bak"));
        TableRegistry other(Folders());
        TableRegistry self(Folders());
        // Both tables are opened from the same base before either is saved. Opened later, the
        // second would already contain the first one's changes and there would be nothing to
        // merge.
        GArray& theirs = other.OpenTable(LString("T"));
        GArray& mine = self.OpenTable(LString("T"));
        c.first(theirs);
        c.last(mine);
        ASSERT_FALSE(other.SaveTable(theirs)) << c.name;
        // Read between the two saves, because this is the file that the second save must keep as
        // the backup.
        const std::string savedFirst = project.Read("T.^");
        ASSERT_FALSE(self.SaveTable(mine)) << c.name;
        TableRegistry reader(Folders());
        EXPECT_EQ(Contents(reader.OpenTable(LString("T"))), c.contents) << c.name;
        // This process now holds what it wrote, and the other file is the backup.
        EXPECT_EQ(Contents(mine), c.contents) << c.name;
        EXPECT_FALSE(mine.IsModified()) << c.name;
        EXPECT_EQ(project.Read("T.^.bak"), savedFirst) << c.name;
    }
}

TEST_F(TableFilesTest, SavesTakeTurnsAndEachKeepsWhatTheOthersSavedSince) {
    TableRegistry other(Folders());
    GArray& theirs = other.OpenTable(LString("T"));
    GArray& mine = tables.OpenTable(LString("T"));
    for (int round = 1; round <= 3; ++round) {
        const std::string n = std::to_string(round);
        theirs.Set("other\1" + n, LString(n));
        mine.Set("mine\1" + n, LString(n));
        EXPECT_FALSE(other.SaveTable(theirs));
        EXPECT_FALSE(tables.SaveTable(mine));
    }
    // The third save of mine came after the third save of theirs. One more change makes theirs
    // save again, on top of that node.
    theirs.Set("last", LString("other"));
    EXPECT_FALSE(other.SaveTable(theirs));
    TableRegistry reader(Folders());
    EXPECT_EQ(Contents(reader.OpenTable(LString("T"))),
              "last=other;mine|1=1;mine|2=2;mine|3=3;other|1=1;other|2=2;other|3=3;");
}

TEST_F(TableFilesTest, AfterAnotherProcessDeletedTheFileASaveWritesOnlyItsOwnChanges) {
    project.Write("T.^", Header + Record("a", "1") + Record("b", "2"));
    GArray& mine = tables.OpenTable(LString("T"));
    mine.Set("c", LString("3"));
    TableRegistry other(Folders());
    // This registry hasn't opened the table. The drop deletes the file all the same, while mine
    // still holds a and b in memory.
    other.DropTable(LString("T"));
    EXPECT_FALSE(project.Exists("T.^"));
    EXPECT_FALSE(tables.SaveTable(mine));
    // The deletion by the other process counts: a and b, loaded earlier and not changed here,
    // don't come back. The table in memory follows the file.
    EXPECT_EQ(project.Read("T.^"), Header + Record("c", "3"));
    EXPECT_EQ(Contents(mine), "c=3;");
}

TEST_F(TableFilesTest, AFileDamagedByAnotherProgramMeanwhileIsNotSavedOver) {
    project.Write("T.^", Header + Record("a", "1"));
    GArray& mine = tables.OpenTable(LString("T"));
    mine.Set("b", LString("2"));
    const std::string damaged = Header + Record("a", "1") + "\1";
    project.Write("T.^", damaged);
    EXPECT_TRUE(tables.SaveTable(mine));
    // The file has to be read for the merge, and its damage is reported as invalid data, not as an
    // error of the disk.
    EXPECT_EQ(platform::LastError(), platform::ErrorInvalidData);
    EXPECT_EQ(project.Read("T.^"), damaged);
    EXPECT_TRUE(mine.IsModified());
    // Once the file is whole again the changes go onto it.
    project.Write("T.^", Header + Record("x", "other"));
    EXPECT_FALSE(tables.SaveTable(mine));
    // Record a is gone because the replaced file no longer has it and this process never changed
    // it. The own change b was kept through the failed save.
    EXPECT_EQ(project.Read("T.^"), Header + Record("b", "2") + Record("x", "other"));
}

TEST_F(TableFilesTest, FlushShowsMessage53AndAbortDropsTheTable) {
    LoadMessages(platform::FromNativePath(ZIMRA_BIN_DIR "/english.mes"));
    project.Write("T.^", Header + Record("1", "on disk"));
    Run("S ^T(1)=\"in memory\"");
    bool done;
    {
        BrokenDisk disk;
        platform::ScopedFileOps scope(disk);
        done = tables.FlushTables();
    }
    // An assertion, as the lines after it read the first element.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], "Cannot save the table file \"T.^\": " +
                               platform::ErrorDescription(platform::ErrorDiskFull).ToStdString());
    EXPECT_EQ(ui.flags[0], MessageBoxFlags::AbortRetryIgnore | MessageBoxFlags::IconError);
    // Headless the default button, Abort, answers.
    EXPECT_TRUE(done);
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_EQ(project.Read("T.^"), Header + Record("1", "on disk"));
    EXPECT_EQ(Eval("^T(1)"), "on disk");
}

TEST_F(TableFilesTest, RetryKeepsTheChangesForTheNextFlushAndIgnoreKeepsThemInMemory) {
    Run("S ^R(1)=1,^I(1)=1");
    ui.answers = {MessageBoxFlags::IdIgnore, MessageBoxFlags::IdRetry};
    bool done;
    {
        BrokenDisk disk;
        platform::ScopedFileOps scope(disk);
        done = tables.FlushTables();
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(ui.boxes.size(), 2u);
    // Ignore clears the mark but keeps the value. The next flush therefore writes R and passes
    // over I, whose file is never made.
    EXPECT_FALSE(tables.FindTable(LString("I"))->IsModified());
    EXPECT_TRUE(tables.FindTable(LString("R"))->IsModified());
    EXPECT_EQ(Eval("^I(1)"), "1");
    EXPECT_TRUE(tables.FlushTables());
    EXPECT_TRUE(project.Exists("R.^"));
    EXPECT_FALSE(project.Exists("I.^"));
    EXPECT_GE(tables.FailedSaves(), 2);
}

TEST_F(TableFilesTest, ATickWhileASaveMessageIsOpenDoesNothing) {
    FlushTimer timer(tables);
    Run("S ^T(1)=1");
    ui.answers = {MessageBoxFlags::IdRetry};
    ui.whileOpen = [&] {
        // The timer is off while the box is open. Without that, the nested tick would flush again
        // and open a second box for the same table.
        EXPECT_FALSE(timer.IsEnabled());
        timer.Tick();
    };
    {
        BrokenDisk disk;
        platform::ScopedFileOps scope(disk);
        timer.Tick();
    }
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(timer.IsEnabled());
    ui.whileOpen = nullptr;
    timer.Tick();
    EXPECT_TRUE(project.Exists("T.^"));
}

TEST_F(TableFilesTest, AMessageBoxThatDropsTheTableMeanwhileIsHarmless) {
    Run("S ^T(1)=1,^U(1)=1");
    ui.answers = {MessageBoxFlags::IdIgnore, MessageBoxFlags::IdIgnore};
    // The box for T drops U, which the flush then no longer finds.
    ui.whileOpen = [&] {
        if (GArray* u = tables.FindTable(LString("U"))) {
            // A drop saves a modified table first, which must fail on this disk. Clearing the mark
            // leaves nothing to save.
            u->SetModified(false);
            tables.DropTable(LString("U"));
        }
    };
    BrokenDisk disk;
    platform::ScopedFileOps scope(disk);
    EXPECT_TRUE(tables.FlushTables());
    // The flush has to look up each table again after a box instead of keeping pointers: U is
    // gone, so it is neither used nor asked about, and T alone remains.
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(tables.Count(), 1);
}

TEST_F(TableFilesTest, AtExitTheFlushIsRepeatedUntilNothingIsLeftToRetry) {
    Run("S ^T(1)=1");
    ui.answers = {MessageBoxFlags::IdRetry, MessageBoxFlags::IdRetry};
    FlushTimer timer(tables);
    int flushes = 0;
    ui.whileOpen = [&] { ++flushes; };
    {
        // Only the first operation fails. One box appears, its Retry answer starts another flush,
        // and that one writes the file; the second answer is not needed.
        FailingFileOps ops(1, ENOSPC);
        platform::ScopedFileOps scope(ops);
        // The first try fails; the retry succeeds (only one operation fails).
        timer.FlushAtExit();
    }
    EXPECT_EQ(flushes, 1);
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_EQ(project.Read("T.^"), Header + Record("1", "1"));
}

TEST_F(TableFilesTest, CloseTablesSavesAndEmptiesTheRegistry) {
    Run("S ^A(1)=1,^B(1)=2");
    tables.CloseTables();
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_EQ(project.Read("A.^"), Header + Record("1", "1"));
    EXPECT_EQ(project.Read("B.^"), Header + Record("1", "2"));
}

TEST_F(TableFilesTest, CloseTablesRaisesEDosAndKeepsWhatCouldNotBeSaved) {
    Run("S ^A(1)=1");
    {
        BrokenDisk disk;
        platform::ScopedFileOps scope(disk);
        // Unlike a flush, the close raises the error to its caller. The table stays open with its
        // change, so the close can be repeated once the disk works.
        EXPECT_THROW(tables.CloseTables(), EDos);
    }
    ASSERT_EQ(tables.Count(), 1);
    EXPECT_TRUE(tables.FindTable(LString("A"))->IsModified());
    tables.CloseTables();
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_TRUE(project.Exists("A.^"));
}

// ------------------------------------------------------------ dropping

TEST_F(TableFilesTest, KillOfATableNameDeletesItsFile) {
    project.Write("T.^", Header + Record("1", "old"));
    Run("S ^T(1)=\"new\",^U(1)=1");
    Engine::KillVariable(Engine::State(), LString("^T"));
    EXPECT_FALSE(project.Exists("T.^"));
    // The save before the delete left the previous file as backup.
    EXPECT_EQ(project.Read("T.^.bak"), Header + Record("1", "old"));
    EXPECT_EQ(tables.FindTable(LString("T")), nullptr);
    EXPECT_NE(tables.FindTable(LString("U")), nullptr);
    // The name can be used again after the kill: the read opens a new, empty table in which the
    // node is undefined.
    EXPECT_EQ(ErrorOf("W ^T(1)").Code, Engine::ErrUndefined);
}

TEST_F(TableFilesTest, DropDeletesTheFileOfATableNotOpenAndReadOnlyFilesToo) {
    project.Write("Closed.^", Header);
    // The file itself can't be written now, but that mustn't keep the drop from deleting it.
    std::filesystem::permissions(project.Native("Closed.^"), std::filesystem::perms::owner_read);
    tables.DropTable(LString("CLOSED"));
    EXPECT_FALSE(project.Exists("Closed.^"));
    // Dropping a table that has neither a file nor an entry in the registry is no error.
    EXPECT_NO_THROW(tables.DropTable(LString("Never")));
    library.Write("%L.^", Header);
    tables.DropTable(LString("%l"));
    EXPECT_FALSE(library.Exists("%L.^"));
}

TEST_F(TableFilesTest, DropRaisesEDosWhenTheTableCannotBeSaved) {
    Run("S ^T(1)=1");
    {
        BrokenDisk disk;
        platform::ScopedFileOps scope(disk);
        EXPECT_THROW(tables.DropTable(LString("T")), EDos);
    }
    // The failed save stops the drop before the table is removed, so its unsaved node is still in
    // memory.
    EXPECT_NE(tables.FindTable(LString("T")), nullptr);
}

TEST_F(TableFilesTest, OrderAndDataOfTableReferences) {
    Run("S ^T(\"b\")=2,^T(\"a\")=1,^T(\"a\",\"x\")=3");
    EXPECT_EQ(Eval("$O(^T(\"\")),\",\",$O(^T(\"a\")),\",\",$O(^T(\"b\"))"), "a,b,");
    EXPECT_EQ(Eval("$O(^T(\"a\",\"\")),\",\",$O(^T(\"a\",\"x\"))"), "x,");
    // Three results without a gap: 11 for a with value and descendant, 10 for b with a value
    // alone, 0 for the missing c.
    EXPECT_EQ(Eval("$D(^T(\"a\")),$D(^T(\"b\")),$D(^T(\"c\"))"), "11100");
}

} // namespace
