/*
 * Checks the devices the engine writes to and reads from, both by direct calls and through typed
 * command lines. A test hands a device to the engine with AddOutputDevice, which makes it the
 * current output, and ends it with ResetDevices, which finishes pending text, drops the device and
 * leaves the console in both roles. File tests work in a scratch folder and compare the bytes once
 * the device is gone. Failing opens, writes and closes are provoked too, to pin down which error
 * survives.
 */
#include "EngineFixture.h"

#include "common/Config.h"
#include "engine/DeviceFile.h"
#include "engine/DeviceStringList.h"
#include "platform/FileOps.h"
#include "tests/support/ScratchFolder.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Strings(const std::vector<LString>& lines) {
    std::vector<std::string> strings;
    for (const LString& line : lines)
        strings.push_back(line.ToStdString());
    return strings;
}

class DeviceTest : public EngineTest {
protected:
    // Takes creation before access, while DeviceFile takes access before creation, so the two
    // change places here.
    std::unique_ptr<DeviceFile> Open(const std::string& name, platform::Creation creation,
                                     int access) {
        return std::make_unique<DeviceFile>(folder.ProgramPath(name), access, creation,
                                            platform::ShareNone);
    }
    // The bytes are written first because OpenExisting fails on a missing file.
    std::unique_ptr<DeviceFile> OpenForReading(const std::string& name, const std::string& bytes) {
        folder.Write(name, bytes);
        return Open(name, platform::Creation::OpenExisting, platform::AccessRead);
    }
    // Every line a file gives, with "$" after one that came with the end.
    static std::string ReadAll(DeviceFile& file) {
        std::string all;
        // The limit stops a device that never reports its end from looping for good, and the "..."
        // then fails the comparison. For "a\n" the first read gives "a" without the end and the
        // second gives empty text with it, so the result is "a|$".
        for (int i = 0; i < 20; ++i) {
            all += file.Read(false).ToStdString();
            if (file.AtEnd())
                return all + "$";
            all += "|";
        }
        return all + "...";
    }

    ScratchFolder folder;
};

TEST_F(DeviceTest, StringListCollectsLinesAndFlushesThePendingOne) {
    // The device adds to this vector while it lives, so the vector has to outlive it.
    std::vector<LString> lines;
    auto device = std::make_unique<DeviceStringList>(lines);
    // A \r in the text ends a line: a and b are complete, while c stays pending until ResetDevices
    // flushes it.
    Engine::WriteText(*device, "a\rb\rc");
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(device->Pending(), "c");
    Engine::AddOutputDevice(LString("DOC"), std::move(device));
    EXPECT_TRUE(Engine::ResetDevices());
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DeviceTest, WritesWithoutNewLineStillMakeOneLine) {
    std::vector<LString> lines;
    Engine::AddOutputDevice(LString("doc"), std::make_unique<DeviceStringList>(lines));
    // Both arguments go into one pending line, and without ! nothing reaches the vector before the
    // reset.
    Run("W \"x\",\"y\"");
    EXPECT_TRUE(lines.empty());
    Engine::ResetDevices();
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"xy"}));
}

TEST_F(DeviceTest, AddOutputDeviceChangesOnlyTheOutput) {
    std::vector<LString> lines;
    Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(lines));
    Engine::Interpreter& in = Engine::State();
    EXPECT_EQ(in.Devices.Count(), 2);
    // Names are found without regard to case.
    EXPECT_EQ(in.Devices.Find("doc"), &in.Devices.Output());
    EXPECT_EQ(&in.Devices.Input(), &in.Devices.Console());
    EXPECT_EQ(in.Devices.Find("con"), &in.Devices.Console());
    Engine::ResetDevices();
    EXPECT_EQ(in.Devices.Count(), 1);
    EXPECT_EQ(in.Devices.NameAt(0), "CON");
    EXPECT_EQ(&in.Devices.Output(), &in.Devices.Console());
    EXPECT_EQ(in.Devices.Find("DOC"), nullptr);
}

TEST_F(DeviceTest, RemovingACurrentDeviceGivesTheRoleBackToTheConsole) {
    std::vector<LString> lines;
    Engine::Interpreter& in = Engine::State();
    Device& doc = in.Devices.Add(LString("DOC"), std::make_unique<DeviceStringList>(lines));
    in.Devices.SetInput(doc);
    in.Devices.SetOutput(doc);
    // The console cannot be removed: the call gives null, so both roles keep a device to fall back
    // to.
    EXPECT_EQ(in.Devices.Remove("CON"), nullptr);
    EXPECT_NE(in.Devices.Remove("Doc"), nullptr);
    EXPECT_EQ(&in.Devices.Input(), &in.Devices.Console());
    EXPECT_EQ(&in.Devices.Output(), &in.Devices.Console());
}

TEST_F(DeviceTest, FileLineEndStyles) {
    // Style 0 writes CR LF, 1 writes LF and 2 writes CR; 7 is none of these and gives the same
    // bytes as 0.
    const struct {
        int style;
        const char* bytes;
    } cases[] = {{0, "a\r\nb\r\n"}, {1, "a\nb\n"}, {2, "a\rb\r"}, {7, "a\r\nb\r\n"}};
    for (const auto& c : cases) {
        {
            // The inner block destroys the device, and with it the exclusive open, before the
            // bytes are read back and the next style reopens the file.
            auto file =
                Open("out.txt", platform::Creation::CreateOrTruncate, platform::AccessWrite);
            file->SetLineEnd(c.style);
            // The \r inside the text is translated just like the NewLine after it.
            Engine::WriteText(*file, "a\rb");
            file->NewLine();
            EXPECT_TRUE(file->Finish());
        }
        EXPECT_EQ(folder.Read("out.txt"), c.bytes) << c.style;
    }
}

TEST_F(DeviceTest, FileReadsLinesOverEveryKindOfLineEnd) {
    // CR LF and LF CR count as one line end, while two equal characters count as two, with an
    // empty line between. A file that closes with a line end gives one more, empty line that
    // carries the end. The runs of 255 and 256 x put the pair across a 256-byte boundary and right
    // behind it. The explicit lengths keep the zero byte in the strings.
    const struct {
        std::string bytes;
        std::string lines;
    } cases[] = {
        {"a\r\nb", "a|b$"},
        {"a\n", "a|$"},
        {"a\n\rb\r", "a|b|$"},
        {"a\r\rb", "a||b$"},
        {"a\n\nb", "a||b$"},
        {"", "$"},
        {"\r\n", "|$"},
        {std::string(255, 'x') + "\r\ny", std::string(255, 'x') + "|y$"},
        {std::string(256, 'x') + "\n\ry", std::string(256, 'x') + "|y$"},
        {std::string(600, 'z'), std::string(600, 'z') + "$"},
        {std::string("a\0b\n", 4), std::string("a\0b|$", 5)},
    };
    for (const auto& c : cases) {
        auto file = OpenForReading("in.txt", c.bytes);
        EXPECT_EQ(ReadAll(*file), c.lines) << c.bytes.size();
    }
}

TEST_F(DeviceTest, FileReadsSingleCharactersAsCodes) {
    auto file = OpenForReading("in.txt", "A\xE0");
    EXPECT_EQ(file->Read(true), "65");
    EXPECT_FALSE(file->AtEnd());
    // A byte with its top bit set comes out as 224, not as a negative number.
    EXPECT_EQ(file->Read(true), "224");
    EXPECT_EQ(file->Read(true), "");
    EXPECT_TRUE(file->AtEnd());
}

TEST_F(DeviceTest, CharacterSetTablesRecodeBothWays) {
    // A table that swaps the bytes 'a' and 'b' of the declared set.
    std::string table(256, '\0');
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<char>(i);
    std::swap(table['a'], table['b']);
    folder.Write("swap.chs", table);
    // The program folder is shared by the whole process, so it is put back at the end.
    const LString savedDir = ProgramDir();
    // SetCharacterSet finds swap.chs in the program folder, so this has to come before it.
    SetProgramDir(folder.ProgramPath());
    {
        auto file = Open("out.txt", platform::Creation::CreateOrTruncate, platform::AccessWrite);
        file->SetCharacterSet(LString("swap"));
        file->Write("abc");
    }
    EXPECT_EQ(folder.Read("out.txt"), "bac");
    {
        auto file = OpenForReading("in.txt", "abc\n");
        // A swap is its own inverse, so the same table turns abc into bac when reading too.
        file->SetCharacterSet(LString("swap"));
        EXPECT_EQ(file->Read(false), "bac");
        EXPECT_EQ(file->Read(true), "");
    }
    {
        // Without a table file, nothing is recoded.
        auto file = Open("out.txt", platform::Creation::CreateOrTruncate, platform::AccessWrite);
        file->SetCharacterSet(LString("missing"));
        file->Write("abc");
    }
    EXPECT_EQ(folder.Read("out.txt"), "abc");
    SetProgramDir(savedDir);
}

TEST_F(DeviceTest, OpenAndWriteFailuresAreSystemErrors) {
    try {
        Open("missing.txt", platform::Creation::OpenExisting, platform::AccessRead);
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrSystem);
        // The device was opened directly, with no command line running, so the error has no place
        // in one.
        EXPECT_FALSE(error.Located);
        // 2 is the system's code for a file that is not found.
        EXPECT_NE(error.Message().View().find("(2)"), std::string_view::npos)
            << error.Message().ToStdString();
    }
    // On Linux this device opens normally but refuses writes as if the disk were full, which is
    // system code 112.
    DeviceFile full(LString("\\dev\\full"), platform::AccessWrite, platform::Creation::OpenExisting,
                    platform::ShareNone);
    try {
        full.Write("x");
        FAIL();
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrSystem);
        EXPECT_NE(error.Message().View().find("(112)"), std::string_view::npos)
            << error.Message().ToStdString();
    }
}

TEST_F(DeviceTest, WriteFailuresInCommandsArePlacedAtTheCommand) {
    Engine::AddOutputDevice(
        LString("FULL"),
        std::make_unique<DeviceFile>(LString("\\dev\\full"), platform::AccessWrite,
                                     platform::Creation::OpenExisting, platform::ShareNone));
    const MError error = ErrorOf("S A=1 W \"x\"");
    EXPECT_EQ(error.Code, Engine::ErrSystem);
    EXPECT_TRUE(error.Located);
    // Columns count from 0: W is at 6 and "x" takes 8 to 10, so 11 is the place just after the
    // argument.
    EXPECT_EQ(error.Column, 11);
    EXPECT_EQ(Engine::State().Devices.Count(), 1);
}

// File operations whose close fails.
class FailingClose : public platform::FileOps {
public:
    int Close(int fd) override {
        // The real close comes first so that no descriptor leaks; errno is set after it because
        // the call may change it.
        platform::FileOps::Close(fd);
        errno = EIO;
        return -1;
    }
};

TEST_F(DeviceTest, ResetDevicesFinishesEveryDeviceEvenWhenACloseFails) {
    std::vector<LString> lines;
    Engine::AddOutputDevice(LString("F1"), Open("one.txt", platform::Creation::CreateOrTruncate,
                                                platform::AccessWrite));
    Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(lines));
    // DOC was added last, so it is the current output and takes this text.
    Run("W \"pending\"");
    // Declared outside the block so that it outlives the scope that installs it.
    FailingClose failing;
    {
        platform::ScopedFileOps scoped(failing);
        EXPECT_FALSE(Engine::ResetDevices());
    }
    EXPECT_EQ(platform::LastError(), platform::ErrorGenFailure);
    // The failed close of F1 must not keep DOC from flushing its pending line.
    EXPECT_EQ(Strings(lines), (std::vector<std::string>{"pending"}));
    EXPECT_EQ(Engine::State().Devices.Count(), 1);
}

TEST_F(DeviceTest, AnErrorKeepsItsOwnCodeWhenResettingDevicesFails) {
    Engine::AddOutputDevice(LString("F1"), Open("one.txt", platform::Creation::CreateOrTruncate,
                                                platform::AccessWrite));
    FailingClose failing;
    platform::ScopedFileOps scoped(failing);
    // The error resets the devices, and the close of F1 fails during that; the division error must
    // still be the one reported.
    const MError error = ErrorOf("W 1/0");
    EXPECT_EQ(error.Code, Engine::ErrDivisionByZero);
    EXPECT_EQ(Engine::State().Devices.Count(), 1);
}

TEST_F(DeviceTest, SystemErrorsCarryTheSystemDescriptionWhateverTheExtraText) {
    // The error takes its description from the last system error, so the code has to be set before
    // it is built.
    platform::SetLastError(platform::ErrorAccessDenied);
    const MError error(Engine::ErrSystem, LString("file.txt"));
    EXPECT_NE(error.Message().View().find("(5))"), std::string_view::npos)
        << error.Message().ToStdString();
    EXPECT_EQ(error.Message().View().find("file.txt"), std::string_view::npos);
}

TEST_F(DeviceTest, TheConsoleReadsThroughTheUserInterface) {
    ui.input = {"typed"};
    DeviceConsole& console = Engine::State().Devices.Console();
    EXPECT_EQ(console.Read(false), "typed");
    // The queue is empty by now, but the end is reported by the read that finds nothing, not by
    // the one that takes the last line.
    EXPECT_FALSE(console.AtEnd());
    EXPECT_EQ(console.Read(false), "");
    EXPECT_TRUE(console.AtEnd());
    console.Write("out");
    console.NewLine();
    EXPECT_EQ(ui.output, "out\n");
}

} // namespace
