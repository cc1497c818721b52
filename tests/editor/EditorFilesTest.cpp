/*
 * Loads and saves files in a scratch folder. Loading turns the line ends into single line feeds
 * and NULs into blanks, and saving writes the chosen line ends, optionally through a character
 * table and with a backup. The modified flag follows a point in the undo history that loading and
 * a successful save set, so undoing away from it and redoing back changes the flag. For failed
 * saves the file operations are replaced by a version that reports errors on request.
 */
#include "tests/editor/EditorTestSupport.h"

#include "base/Errors.h"
#include "platform/FileOps.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace editor_test;

class EditorFilesTest : public ::testing::Test {
protected:
    ScratchFolder temp;
    HeadlessEditor edit{40, 10};
    LString Path(const char* name) const { return temp.ProgramPath(name); }
};

TEST_F(EditorFilesTest, MixedLineEndsAndNulNormaliseOnLoad) {
    const LString fixture = platform::FromNativePath(ZIMRA_TEST_DATA "/editor/mixed-line-ends.txt");
    edit.LoadFromFile(fixture);
    EXPECT_EQ(TextOf(edit), "a\nb\nc\nd e");
    EXPECT_EQ(edit.LineBreaks(), 3);
    // Loading is not an edit: it leaves neither a modified flag nor anything to undo.
    EXPECT_FALSE(edit.GetModified());
    EXPECT_FALSE(edit.GetCanUndo());
}

struct LoadCase {
    const char* name;
    std::string bytes;
    std::string text;
};

class BadInputTest : public EditorFilesTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(BadInputTest, LoadsWithoutFailing) {
    temp.Write("f", GetParam().bytes);
    edit.LoadFromFile(Path("f"));
    EXPECT_EQ(TextOf(edit), GetParam().text);
    // The text length must not depend on a NUL, and the editor works with line feeds alone, so
    // neither byte may survive loading.
    EXPECT_EQ(edit.Text().View().find('\0'), std::string_view::npos);
    EXPECT_EQ(edit.Text().View().find('\r'), std::string_view::npos);
    // The editor still works on it.
    Type(edit, "q");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), GetParam().text);
}

std::string AllBytes() {
    std::string bytes;
    // An int counter is used because a char could not hold 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

std::string AllBytesLoaded() {
    std::string text = AllBytes();
    // Of the 256 bytes only two change. Byte 13 is followed by 14, not by a line feed, so it
    // counts as a line end by itself; byte 10 is one already.
    text[0] = ' ';
    text[13] = '\n'; // a lone CR
    return text;
}

// The "nul" case passes its length of 4, since a string built from the bare literal would stop at
// the first NUL. Each of its two NULs becomes a blank.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(LoadCase{"empty", "", ""}, LoadCase{"nul", std::string("a\0\0b", 4), "a  b"},
                      LoadCase{"lone cr", "a\rb\r", "a\nb\n"},
                      LoadCase{"binary", AllBytes(), AllBytesLoaded()},
                      LoadCase{"long line", std::string(1 << 20, 'w'), std::string(1 << 20, 'w')}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a generated test name, so
        // "lone cr" becomes "lone_cr".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(EditorFilesTest, AVeryLongLineCanBeEditedWithoutWrap) {
    temp.Write("long", std::string(1 << 20, 'w'));
    edit.SetWordWrap(false);
    edit.LoadFromFile(Path("long"));
    edit.SetSelStart(1 << 19);
    Type(edit, "abc");
    // The text is one line, so the column equals the offset: 524288 plus the three typed
    // characters. The view has to scroll sideways to show it.
    EXPECT_EQ(edit.GetCaretPos(), (editor::TextPoint{(1 << 19) + 3, 0}));
    EXPECT_EQ(edit.MaxLineLength(), (1 << 20) + 3);
    EXPECT_GT(edit.LeftCol(), 0);
}

TEST_F(EditorFilesTest, MissingFileRaisesEDosNamingThePath) {
    // Catching by hand lets the test look at the code and the message; FAIL covers the case that
    // nothing is thrown.
    try {
        edit.LoadFromFile(Path("missing.txt"));
        FAIL() << "no exception";
    } catch (const EDos& e) {
        EXPECT_EQ(e.Code(), platform::ErrorFileNotFound);
        EXPECT_NE(e.Message().View().find("missing.txt"), std::string_view::npos);
    }
}

struct SaveCase {
    editor::TSaveStyle style;
    std::string bytes;
};

class SaveStyleTest : public EditorFilesTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveStyleTest, WritesTheLineEnds) {
    SetText(edit, "a\nb");
    edit.SetSaveStyle(GetParam().style);
    edit.SaveToFile(Path("out.txt"));
    EXPECT_EQ(temp.Read("out.txt"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Styles, SaveStyleTest,
                         ::testing::Values(SaveCase{editor::ssUnix, "a\nb"},
                                           SaveCase{editor::ssPC, "a\r\nb"},
                                           SaveCase{editor::ssMacintosh, "a\rb"}));

TEST_F(EditorFilesTest, LoadedLineEndsAreReportedForSavingAlike) {
    temp.Write("unix.txt", "a\nb\nc\r\n");
    edit.LoadFromFile(Path("unix.txt"));
    ASSERT_TRUE(edit.LoadedLineEnds().has_value());
    // Two bare line feeds stand against one CR LF, and the first line end is a bare one too.
    EXPECT_EQ(*edit.LoadedLineEnds(), editor::ssUnix);
    temp.Write("none.txt", "abc");
    edit.LoadFromFile(Path("none.txt"));
    // A text without a line break reports nothing, and the answer from the previous load does not
    // linger.
    EXPECT_FALSE(edit.LoadedLineEnds().has_value());
}

TEST_F(EditorFilesTest, SaveMarksTheHistoryPoint) {
    temp.Write("doc.txt", "x");
    edit.LoadFromFile(Path("doc.txt"));
    Type(edit, "ab");
    EXPECT_TRUE(edit.GetModified());
    edit.SaveToFile(Path("doc.txt"));
    EXPECT_FALSE(edit.GetModified());
    EXPECT_EQ(temp.Read("doc.txt"), "abx");
    // Save, Undo, Redo: unmodified again.
    edit.Undo();
    EXPECT_TRUE(edit.GetModified());
    edit.Redo();
    EXPECT_FALSE(edit.GetModified());
    // Save, Undo, a new edit: modified, although the text is the same.
    edit.Undo();
    Type(edit, "ab");
    EXPECT_EQ(TextOf(edit), "abx");
    EXPECT_TRUE(edit.GetModified());
    // Saving ends a typing run.
    edit.SaveToFile(Path("doc.txt"));
    // If the save had left the record open, this Undo would also take back the ab.
    Type(edit, "c");
    edit.Undo();
    EXPECT_EQ(TextOf(edit), "abx");
}

TEST_F(EditorFilesTest, SaveKeepsABackupWhenAsked) {
    temp.Write("doc.txt", "old");
    edit.LoadFromFile(Path("doc.txt"));
    Type(edit, "new ");
    edit.SaveToFile(Path("doc.txt"), platform::Backup::Keep);
    EXPECT_EQ(temp.Read("doc.txt"), "new old");
    EXPECT_EQ(temp.Read("doc.txt.bak"), "old");
}

TEST_F(EditorFilesTest, SaveTranslatesThroughTheCharTableAndFiresOnSave) {
    // Entries left at zero do not turn characters into NULs: the line feed has no entry, yet it is
    // written as a normal line end.
    std::string table(256, '\0');
    table['a'] = 'b';
    bool fired = false;
    edit.OnSave = [&] {
        fired = true;
        // The table set here already applies to this save, so the handler runs before the text is
        // translated.
        edit.SetCharTable(LString(table));
        platform::SetCurrentFolder(temp.ProgramPath()); // the editor restores it
    };
    const LString folder = platform::CurrentFolder();
    SetText(edit, "aa\n");
    edit.SaveToFile(Path("t.txt"));
    EXPECT_TRUE(fired);
    EXPECT_EQ(temp.Read("t.txt"), "bb\r\n");
    EXPECT_EQ(platform::CurrentFolder(), folder);
}

// Fails the n-th write or close of the file system.
class FailingOps : public platform::FileOps {
public:
    // The counters are raised before they are compared and so start at 1; -1 therefore means that
    // no call fails.
    int failWriteAt = -1;
    int failCloseAt = -1;
    int writes = 0;
    int closes = 0;
    ssize_t Write(int fd, const void* data, size_t count) override {
        if (++writes == failWriteAt) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::Write(fd, data, count);
    }
    int Close(int fd) override {
        // The descriptor is really closed before the error is reported, so a simulated failure
        // leaks nothing.
        const int r = FileOps::Close(fd);
        if (++closes == failCloseAt) {
            errno = EIO;
            return -1;
        }
        return r;
    }
};

TEST_F(EditorFilesTest, AFailedSaveReportsThePathAndKeepsTheOldFile) {
    temp.Write("doc.txt", "old text");
    edit.LoadFromFile(Path("doc.txt"));
    Type(edit, "new ");
    for (const bool failClose : {false, true}) {
        // A new object in each round restarts the counters. It is declared before the scope that
        // refers to it and so outlives that scope.
        FailingOps ops;
        (failClose ? ops.failCloseAt : ops.failWriteAt) = 1;
        platform::ScopedFileOps scope(ops);
        try {
            edit.SaveToFile(Path("doc.txt"), platform::Backup::Keep);
            FAIL() << "the save succeeded";
        } catch (const EDos& e) {
            EXPECT_NE(e.Message().View().find("doc.txt"), std::string_view::npos);
        }
        EXPECT_EQ(temp.Read("doc.txt"), "old text");
        // A failed save must not move the saved point, or the unsaved text would pass for saved.
        EXPECT_TRUE(edit.GetModified());
    }
    edit.SaveToFile(Path("doc.txt"));
    EXPECT_EQ(temp.Read("doc.txt"), "new old text");
}

} // namespace
