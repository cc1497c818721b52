/*
 * Exercises the language functions that reach outside the engine: $ZII for image sizes, $ZFI for
 * file size and time, $ZDATE for dates and $ZE for starting programs. The fixture installs a
 * project whose folder is a scratch folder, so tests write files there and name them in
 * expressions run by Eval or ErrorOf. Small builders assemble image headers byte by byte. The date
 * tests change environment variables of the process, and the program tests start real commands
 * such as sh, so both need a POSIX system.
 */
#include "EngineFixture.h"

#include "engine/DateText.h"
#include "engine/Expression.h"
#include "engine/ImageSize.h"
#include "engine/Number.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemNames.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::string_literals;

// A project whose folder is a scratch folder.
class FolderProject : public NoProject {
public:
    explicit FolderProject(LString folder) : FFolder(std::move(folder)) {}
    LString Folder() override { return FFolder; }

private:
    LString FFolder;
};

class SystemFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine is given the address of a fixture member, so TearDown must detach it before
        // the fixture is destroyed.
        Engine::SetProjectAccess(&project);
    }
    void TearDown() override {
        Engine::SetProjectAccess(nullptr);
        // One test switches program starts off; the setting is turned on again here for the tests
        // that follow.
        Engine::AllowProgramStart(true);
        EngineTest::TearDown();
    }
    // Quotes inside a literal are doubled: a"b becomes "a""b".
    std::string Literal(const std::string& text) {
        std::string quoted = "\"";
        for (const char c : text)
            quoted += c == '"' ? "\"\""s : std::string(1, c);
        return quoted + "\"";
    }

    // The folder must be declared before the project, whose initialiser asks it for its path;
    // members are built in order of declaration.
    ScratchFolder folder;
    FolderProject project{folder.ProgramPath()};
};

// PNG stores its numbers high byte first, so 10 becomes 00 00 00 0A.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string Le32(int32_t value) {
    // Going through unsigned makes the shifts of negative values well defined: -4 becomes FC FF FF
    // FF.
    const auto v = static_cast<uint32_t>(value);
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

const std::string PngSignature = "\x89PNG\r\n\x1a\n"s;

// Signature, chunk length and chunk name take 16 bytes, so the width stands at offset 16 and the
// height at 20. The s suffix keeps the zero bytes that would otherwise end the string. No checksum
// follows.
std::string Png(uint32_t width, uint32_t height) {
    return PngSignature + Be32(13) + "IHDR" + Be32(width) + Be32(height) + "\x08\x02\0\0\0"s;
}

// The 16 zero bytes put the width at offset 18 and the height at 22; resize then pads or cuts the
// file to the wanted size.
std::string Bmp(int32_t width, int32_t height, size_t size = 60) {
    std::string bytes = "BM" + std::string(16, '\0') + Le32(width) + Le32(height);
    bytes.resize(size, '\0');
    return bytes;
}

std::string JpegSegment(unsigned char marker, const std::string& body) {
    // The stored length includes its own two bytes but not the marker: the 5 bytes of "table" give
    // 7.
    const size_t length = body.size() + 2;
    return "\xff"s + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body;
}

// Height comes before width in a frame, the reverse of the parameters here.
std::string JpegFrame(unsigned char marker, unsigned width, unsigned height) {
    return JpegSegment(
        marker, "\x08"s + static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) +
                    static_cast<char>(width >> 8) + static_cast<char>(width & 0xFF) + "\x03"s);
}

const std::string JpegStart = "\xff\xd8"s;
// A common first segment that the reader has to step over by its length before it meets a frame.
const std::string App0 = JpegSegment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"s);

TEST_F(SystemFilesTest, ImageSizesByTypeAndHeader) {
    // The extension, in either case, picks the format and the header must then match it: GIF bytes
    // named x.txt give nothing. PNG sizes are unsigned, so 4000000000 is kept. The height
    // INT32_MIN gives 2147483648, which no longer fits in 32 signed bits. Bytes missing from a
    // header give an empty result, not an error.
    const struct {
        const char* name;
        std::string bytes;
        const char* size;
    } images[] = {
        {"a.png", Png(10, 20), "10:20"},
        {"b.PNG", Png(4000000000u, 1), "4000000000:1"},
        {"c.png", Png(10, 20).substr(0, 23), ""},
        {"d.png", PngSignature + Be32(13) + "IHDX" + Be32(1) + Be32(2), ""},
        {"e.png", "\x89PNX\r\n\x1a\n"s + Be32(13) + "IHDR" + Be32(1) + Be32(2), ""},
        {"a.gif", "GIF89a\x0a\0\x14\0"s, "10:20"},
        {"b.gif", "GIF89a\x0a\0\x14"s, ""},
        {"c.gif", "GIX89a\x0a\0\x14\0"s, ""},
        {"a.bmp", Bmp(3, 4), "3:4"},
        // A top-down bitmap stores its height negative.
        {"b.bmp", Bmp(3, -4), "3:4"},
        {"c.bmp", Bmp(3, 4, 59), ""},
        {"d.bmp", "BX" + Bmp(3, 4).substr(2), ""},
        {"e.bmp", Bmp(3, INT32_MIN), "3:2147483648"},
        {"a.jpg", JpegStart + App0 + JpegFrame(0xC0, 10, 20), "10:20"},
        {"b.jpeg", JpegStart + JpegFrame(0xC2, 640, 480), "640:480"},
        {"c.JPG",
         JpegStart + App0 + JpegSegment(0xDB, std::string(65, 'q')) + JpegFrame(0xCF, 7, 9), "7:9"},
        {"d.jpg", JpegStart + JpegSegment(0xC4, "table") + JpegFrame(0xC1, 1, 2), "1:2"},
        // C4, C8 and CC are not frames.
        {"e.jpg", JpegStart + JpegSegment(0xC8, "\x08\0\x14\0\x0a"s), ""},
        // A segment length below 2 would step backwards.
        {"f.jpg", JpegStart + "\xff\xe0\0\1"s + JpegFrame(0xC0, 1, 1), ""},
        {"g.jpg", JpegStart + "\xff\xe0\0\0"s + JpegFrame(0xC0, 1, 1), ""},
        {"h.jpg", JpegStart + "\xfe\xe0\0\2"s + JpegFrame(0xC0, 1, 1), ""},
        {"i.jpg", JpegStart + App0, ""},
        {"j.jpg", JpegStart + JpegSegment(0xE1, std::string(10, 'x')).substr(0, 8), ""},
        {"k.jpg", JpegStart + JpegFrame(0xC0, 10, 20).substr(0, 7), ""},
        {"l.jpg", "\xff\xd9"s + JpegFrame(0xC0, 1, 1), ""},
        {"m.jpg", "\xff"s, ""},
        {"n.jpg", "", ""},
        {"x.txt", "GIF89a\x0a\0\x14\0"s, ""},
        {"noext", Png(1, 1), ""},
    };
    for (const auto& image : images) {
        folder.Write(image.name, image.bytes);
        EXPECT_EQ(Eval("$ZII(" + Literal(image.name) + ")"), image.size) << image.name;
    }
}

TEST_F(SystemFilesTest, EveryTruncationOfAnImageGivesASizeOrNothing) {
    // For the JPEG the 74 bytes are the 70-byte body with its marker and length. The last 9 are
    // the frame's marker, length, precision, height and width, so the frame's final byte is not
    // needed.
    const struct {
        const char* name;
        std::string bytes;
        size_t needed; // bytes the reader looks at
    } images[] = {
        {"cut.png", Png(10, 20), 24},
        {"cut.gif", "GIF89a\x0a\0\x14\0"s, 10},
        {"cut.bmp", Bmp(10, 20), 60},
        {"cut.jpg",
         JpegStart + App0 + JpegSegment(0xDB, std::string(70, 'q')) + JpegFrame(0xC0, 10, 20),
         2 + App0.size() + 74 + 9},
    };
    for (const auto& image : images) {
        for (size_t length = 0; length <= image.bytes.size(); ++length) {
            folder.Write(image.name, image.bytes.substr(0, length));
            EXPECT_EQ(Eval("$ZII(" + Literal(image.name) + ")"),
                      length >= image.needed ? "10:20" : "")
                << image.name << " cut to " << length;
        }
    }
}

TEST_F(SystemFilesTest, ImagesAreFoundInTheProjectFolderWithoutRegardToCase) {
    folder.Write("img/Logo.png", Png(16, 8));
    // The name differs in case and uses a backslash, yet finds img/Logo.png; the next check does
    // the same with a full path.
    EXPECT_EQ(Eval("$ZII(\"IMG\\logo.PNG\")"), "16:8");
    EXPECT_EQ(Eval("$ZII(" + Literal(folder.ProgramPath("img\\Logo.png").ToStdString()) + ")"),
              "16:8");
}

TEST_F(SystemFilesTest, AnImageThatCannotBeOpenedIsError6) {
    EXPECT_EQ(ErrorOf("W $ZII(\"missing.png\")").Code, Engine::ErrSystem);
    // A folder with an image extension passes the choice by type and fails only when it is opened.
    std::filesystem::create_directories(folder.Native("dir.gif"));
    EXPECT_EQ(ErrorOf("W $ZII(\"dir.gif\")").Code, Engine::ErrSystem);
    // An unknown type is not opened at all.
    EXPECT_EQ(Eval("$ZII(\"missing.txt\")"), "");
    const MError error = ErrorOf("W $ZII(\"missing.png\")");
    // 2 is the system's error number for a missing file, and the message has to carry it.
    EXPECT_NE(error.Message().ToStdString().find("(2)"), std::string::npos)
        << error.Message().ToStdString();
}

TEST_F(SystemFilesTest, FileInfoGivesSizeAndLocalTime) {
    folder.Write("a.txt", "hello");
    platform::FileTime time;
    time.seconds = 1678881600; // 2023-03-15 12:00:00 UTC
    time.nanoseconds = 250000000;
    ASSERT_TRUE(platform::SetWriteTime(folder.ProgramPath("a.txt"), time));
    // The day number is computed, not written out, because local time depends on the time zone of
    // the machine.
    const std::string expected =
        "5:" + Engine::FormatNumber(platform::ToDayNumber(time, true)).ToStdString();
    EXPECT_EQ(Eval("$ZFI(\"A.TXT\")"), expected);
    folder.Write("empty", "");
    // Only the part before the colon is compared, as the write time of this file is not fixed.
    EXPECT_EQ(Eval("$P($ZFI(\"empty\"),\":\")"), "0");
    EXPECT_EQ(ErrorOf("W $ZFI(\"missing\")").Code, Engine::ErrSystem);
    std::filesystem::create_directories(folder.Native("sub"));
    EXPECT_EQ(ErrorOf("W $ZFI(\"sub\")").Code, Engine::ErrSystem);
}

// ------------------------------------------------------------ dates

class DateTest : public SystemFilesTest {
protected:
    void SetUp() override {
        SystemFilesTest::SetUp();
        const char* saved = std::getenv("LC_ALL");
        // The value is copied because setenv may invalidate the pointer from getenv. An unset
        // variable is kept apart from an empty one, so that TearDown can unset it again.
        FSaved = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        // Formats installed by a test would otherwise take the place of the locale's in later
        // tests.
        Engine::SetDateFormats(std::nullopt);
        if (FSaved)
            ::setenv("LC_ALL", FSaved->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        SystemFilesTest::TearDown();
    }

private:
    std::optional<std::string> FSaved;
};

TEST_F(DateTest, DayNumbersInTheShortDateAndLongTime) {
    // Day 0 is 30 Dec 1899 and the fraction is the time of day, shown only when it comes to at
    // least a whole second: 0.00002 days is 1.728 s and shows 00:00:01, while 0.00001 is 0.864 s
    // and shows no time. For negative numbers the fraction still counts forwards, so -1.25 is
    // 06:00 on 29 Dec. Day 60 is 28 Feb, as 1900 had no leap day.
    const struct {
        const char* number;
        const char* text;
    } cases[] = {
        {"45000", "15 Mar 2023"},
        {"45000.5", "15 Mar 2023 12:00:00"},
        {"45000.75", "15 Mar 2023 18:00:00"},
        {"0", "30 Dec 1899"},
        {"2", "1 Jan 1900"},
        {"-1.25", "29 Dec 1899 06:00:00"},
        {"\"abc\"", "30 Dec 1899"},
        // Rounded to the millisecond, which can reach the next day.
        {"45000.999999999", "16 Mar 2023"},
        {"45000.00002", "15 Mar 2023 00:00:01"},
        {"45000.00001", "15 Mar 2023"},
        {"45000.000001", "15 Mar 2023"},
        {"60", "28 Feb 1900"},
        {"61", "1 Mar 1900"},
        {"2958465.5", "31 Dec 9999 12:00:00"},
        {"-693593", "1 Jan 0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval("$ZDATE(" + std::string(c.number) + ")"), c.text) << c.number;
    // The first two lie one day outside the years 1 to 9999. "1E10" is told apart by its second
    // character: the language has no exponents, so it is a syntax error.
    for (const char* number : {"2958466", "-693594", "1E10", "99999999999999999999"})
        EXPECT_EQ(ErrorOf("W $ZDATE(" + std::string(number) + ")").Code,
                  number[1] == 'E' ? Engine::ErrSyntax : Engine::ErrRange)
            << number;
}

TEST_F(DateTest, TheLocaleChoosesTheFormats) {
    // The encoding after the dot makes no difference to the format, and an unknown locale falls
    // back to the form used for C.
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {
        {"C", "15 Mar 2023 18:05:09"},           {"POSIX", "15 Mar 2023 18:05:09"},
        {"C.UTF-8", "15 Mar 2023 18:05:09"},     {"ru_RU.UTF-8", "15.03.2023 18:05:09"},
        {"ru_RU.CP1251", "15.03.2023 18:05:09"}, {"en_US.UTF-8", "3/15/23 6:05:09 PM"},
        {"en_GB.UTF-8", "15/03/2023 18:05:09"},  {"de_DE.UTF-8", "15.03.23 18:05:09"},
        {"fr_FR", "15/03/2023 18:05:09"},        {"xx_YY", "15 Mar 2023 18:05:09"},
    };
    // 18:05:09 is 65109 seconds into the day.
    const std::string number = "45000+(65109/86400)";
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(Eval("$ZDATE(" + number + ")"), c.text) << c.locale;
    }
    ::unsetenv("LC_ALL");
    ::setenv("LC_TIME", "ru_RU.UTF-8", 1);
    // With LC_ALL unset, LC_TIME decides. It is unset afterwards because TearDown restores only
    // LC_ALL.
    EXPECT_EQ(Eval("$ZDATE(45000)"), "15.03.2023");
    ::unsetenv("LC_TIME");
}

TEST_F(DateTest, InstalledFormatsLoseTheirTimeZone) {
    Engine::SetDateFormats(Engine::DateFormats{"dd.MM.yyyy", "HH:mm:ss t"});
    EXPECT_EQ(Eval("$ZDATE(45000.5)"), "15.03.2023 12:00:00");
    // Only a "t" outside quotes is removed, with the blank before it; the letters in 'at' and 'tz'
    // stay.
    EXPECT_EQ(Engine::WithoutTimeZone("h:mm:ss AP t"), "h:mm:ss AP");
    EXPECT_EQ(Engine::WithoutTimeZone("'at' HH:mm t 'tz'"), "'at' HH:mm 'tz'");
}

TEST(DateFormat, Tokens) {
    Engine::CalendarTime time;
    // The sum is 12:00:01.007 on 15 Mar 2023, a Wednesday, so hour, minute, second and millisecond
    // can be told apart in the output.
    ASSERT_TRUE(Engine::DecodeDayNumber(45000 + 0.5 + 1.0 / 86400 + 0.007 / 86400, time));
    EXPECT_EQ(time.weekday, 3);
    // An empty pair of quotes gives one quote, and so does a doubled quote inside quoted text. A
    // single "y" is no token and is copied, while "t" yields nothing and leaves the blank before
    // it.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"d dd ddd dddd", "15 15 Wed Wednesday"},
        {"M MM MMM MMMM", "3 03 Mar March"},
        {"yy yyyy", "23 2023"},
        {"h hh H HH AP ap", "12 12 12 12 PM pm"},
        {"m mm s ss z zzz", "0 00 1 01 007 007"},
        {"'d' 'it''s' ''", "d it's '"},
        {"HH:mm:ss.zzz t", "12:00:01.007 "},
        {"[y]", "[y]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::FormatCalendarTime(c.pattern, time).ToStdString(), c.text) << c.pattern;
    ASSERT_TRUE(Engine::DecodeDayNumber(45000, time));
    // Midnight is hour 12 on the 12-hour clock, not 0.
    EXPECT_EQ(Engine::FormatCalendarTime("h AP", time).ToStdString(), "12 AM");
    EXPECT_FALSE(Engine::DecodeDayNumber(std::numeric_limits<long double>::infinity(), time));
}

// ------------------------------------------------------------ programs

TEST_F(SystemFilesTest, ProgramsRunAndGiveTheirExitCode) {
    // A second argument of 1 waits for the program and gives its exit code. With 0, or without the
    // argument, the result is empty.
    EXPECT_EQ(Eval("$ZE(\"true\",1)"), "0");
    EXPECT_EQ(Eval("$ZE(\"sh -c \"\"exit 3\"\"\",1)"), "3");
    EXPECT_EQ(Eval("$ZE(\"true\")_$ZE(\"true\",0)"), "");
    ScratchFolder work;
    // The third argument is the folder the program runs in; pwd writes it to a file there, which
    // is then compared.
    EXPECT_EQ(Eval("$ZE(\"sh -c \"\"pwd > where.txt\"\"\",1," +
                   Literal(work.ProgramPath().ToStdString()) + ")"),
              "0");
    EXPECT_EQ(work.Read("where.txt"), work.Native() + "\n");
    // No shell comes between: its characters reach the program as they are.
    EXPECT_EQ(Eval("$ZE(\"sh -c \"\"test $# = 2\"\" x ; rm\",1)"), "0");
}

TEST_F(SystemFilesTest, AProgramThatCannotStartIsError6) {
    EXPECT_EQ(ErrorOf("W $ZE(\"zimra-no-such-program\",1)").Code, Engine::ErrSystem);
    EXPECT_EQ(ErrorOf("W $ZE(\"\",1)").Code, Engine::ErrSystem);
    EXPECT_EQ(ErrorOf("W $ZE(\"true\",1,\"\\no\\such\\folder\")").Code, Engine::ErrSystem);
    // The program ran in an earlier test, so the error here comes from the switch alone.
    Engine::AllowProgramStart(false);
    EXPECT_EQ(ErrorOf("W $ZE(\"true\",1)").Code, Engine::ErrSystem);
}

TEST_F(SystemFilesTest, CancelWhileWaitingRaisesError11AndLeavesTheProgramRunning) {
    ScratchFolder work;
    int polls = 0;
    const auto started = std::chrono::steady_clock::now();
    try {
        // The program sleeps for half a second and then writes its marker, while the fourth poll
        // cancels the wait long before.
        Engine::RunLine(LString("W $ZE(\"sh -c \"\"sleep 0.5; echo done > marker\"\"\",1," +
                                Literal(work.ProgramPath().ToStdString()) + ")"),
                        [&] { return ++polls > 3; });
        ADD_FAILURE() << "not cancelled";
    } catch (const MError& error) {
        EXPECT_EQ(error.Code, Engine::ErrCancelled);
    }
    // Less than 450 ms shows that the call did not wait out the sleep, and the missing marker that
    // the program had not finished.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(450));
    EXPECT_FALSE(work.Exists("marker"));
    // Waits up to 3 seconds, 300 steps of 10 ms, for the program to finish by itself, which proves
    // that it was not killed.
    for (int i = 0; i < 300 && !work.Exists("marker"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(work.Read("marker"), "done\n");
}

} // namespace
