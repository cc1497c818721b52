/*
 * Checks how project text turns into ProjectFileData and back. ParseProjectText sorts lines into
 * entries, known settings, FTP records and other settings, and FormatProjectText writes them out
 * in one fixed order whatever order they were read in. Several tests hand the parsed data straight
 * to the formatter, because what reading drops or moves shows up in the written text.
 */
#include "project/ProjectFile.h"

#include "base/Errors.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Converts to std::string so that a whole list can be compared with a brace list, and a mismatch
// prints as readable text.
std::vector<std::string> Strings(const std::vector<LString>& lines) {
    std::vector<std::string> result;
    for (const LString& line : lines)
        result.push_back(line.ToStdString());
    return result;
}

TEST(ProjectFileTest, SettingsMayStandAnywhere) {
    const ProjectFileData atEnd = ParseProjectText("a.zmt*a.html**0\r\nimg\\b.gif*b.gif**0\r\n"
                                                   "*DST=..\\public\r\n*Library=%default\r\n"
                                                   "*SaveStyle=1\r\n*FTP0=home\x01host\r\n");
    // Holds the same settings as atEnd, but scattered among the entries and with other letter case
    // in their names, so names must match in any case.
    const ProjectFileData between =
        ParseProjectText("*saveSTYLE=1\r\na.zmt*a.html**0\r\n"
                         "*ftp0=home\x01host\r\n*dst=..\\public\r\n"
                         "img\\b.gif*b.gif**0\r\n*LIBRARY=%default\r\n");
    for (const ProjectFileData* data : {&atEnd, &between}) {
        EXPECT_EQ(Strings(data->entries),
                  (std::vector<std::string>{"a.zmt*a.html**0", "img\\b.gif*b.gif**0"}));
        EXPECT_EQ(data->destination, "..\\public");
        EXPECT_EQ(data->library, "%default");
        EXPECT_EQ(data->saveStyle, 1);
        EXPECT_EQ(Strings(data->ftpRecords), (std::vector<std::string>{"home\x01host"}));
    }
    // Saving moves them to the end, in the fixed order.
    EXPECT_EQ(FormatProjectText(between), FormatProjectText(atEnd));
    EXPECT_EQ(FormatProjectText(between), "a.zmt*a.html**0\r\nimg\\b.gif*b.gif**0\r\n"
                                          "*DST=..\\public\r\n*Library=%default\r\n"
                                          "*SaveStyle=1\r\n*FTP0=home\x01host\r\n");
}

// The second text has no line end after its last line, and the fourth mixes all three kinds within
// one text.
TEST(ProjectFileTest, AnyLineEndReads) {
    for (const char* text : {"a.zmt\r\nb.zmt\r\n*SaveStyle=2\r\n", "a.zmt\nb.zmt\n*SaveStyle=2",
                             "a.zmt\rb.zmt\r*SaveStyle=2\r", "a.zmt\r\nb.zmt\n*SaveStyle=2\r"}) {
        const ProjectFileData data = ParseProjectText(text);
        EXPECT_EQ(Strings(data.entries), (std::vector<std::string>{"a.zmt", "b.zmt"})) << text;
        EXPECT_EQ(data.saveStyle, 2) << text;
    }
}

// Records are numbered from 0 and the list ends at the first number that is absent or empty. FTP1
// is empty here, so FTP2 and FTP3 are lost although they stand before it in the text.
TEST(ProjectFileTest, FtpRecordsStopAtTheFirstGap) {
    const ProjectFileData data =
        ParseProjectText("*FTP0=zero\r\n*FTP2=two\r\n*FTP3=three\r\n*FTP1=\r\n");
    EXPECT_EQ(Strings(data.ftpRecords), (std::vector<std::string>{"zero"}));
    EXPECT_EQ(FormatProjectText(data), "*SaveStyle=0\r\n*FTP0=zero\r\n");
    const ProjectFileData none = ParseProjectText("*FTP1=one\r\n");
    EXPECT_TRUE(none.ftpRecords.empty());
    // An FTP record cut off by a gap does not survive as an unknown setting either, so the next
    // save drops it.
    EXPECT_TRUE(none.otherSettings.empty());
}

// Reading stops at the first character that is not a digit, and a number too large for an int
// becomes the largest int instead of wrapping.
TEST(ProjectFileTest, SaveStyleReadsASignAndDigits) {
    struct Case {
        const char* value;
        int style;
    } cases[] = {{"", 0},
                 {"1", 1},
                 {"2x", 2},
                 {"-1", -1},
                 {"+2", 2},
                 {"x1", 0},
                 {"99999999999999999999", 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseProjectText(LString("*SaveStyle=") + c.value).saveStyle, c.style) << c.value;
}

// The later duplicates are dropped altogether: they neither overwrite the first value nor turn
// into entries.
TEST(ProjectFileTest, TheFirstOfARepeatedSettingCounts) {
    const ProjectFileData data = ParseProjectText("*DST=one\r\n*DST=two\r\n*FTP0=a\r\n*FTP0=b\r\n");
    EXPECT_EQ(data.destination, "one");
    EXPECT_EQ(Strings(data.ftpRecords), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(data.entries.empty());
}

TEST(ProjectFileTest, EmptySettingsAreNotWrittenExceptTheSaveStyle) {
    ProjectFileData data;
    EXPECT_EQ(FormatProjectText(data), "*SaveStyle=0\r\n");
    data.entries = {"a.zmt*a.html**0"};
    // Writing stops at the first empty record just as reading does, so "three" is not written even
    // though it is in the list.
    data.ftpRecords = {"one", "", "three"};
    EXPECT_EQ(FormatProjectText(data), "a.zmt*a.html**0\r\n*SaveStyle=0\r\n*FTP0=one\r\n");
}

// "*FTPx" and "*FTP01" do not count as numbered records: one has no number and the other a leading
// zero. Both are kept whole, as settings the program does not know.
TEST(ProjectFileTest, UnknownSettingsAreKeptAndBlankLinesDropped) {
    const ProjectFileData data =
        ParseProjectText("a.zmt\r\n\r\n*Future=1\r\n*FTPx=y\r\n*FTP01=z\r\n\r\n*NoValue\r\n");
    // A line starting with "*" but without "=" is an entry, as the format says.
    EXPECT_EQ(Strings(data.entries), (std::vector<std::string>{"a.zmt", "*NoValue"}));
    EXPECT_EQ(Strings(data.otherSettings),
              (std::vector<std::string>{"*Future=1", "*FTPx=y", "*FTP01=z"}));
    EXPECT_EQ(FormatProjectText(data), "a.zmt\r\n*NoValue\r\n*SaveStyle=0\r\n*Future=1\r\n"
                                       "*FTPx=y\r\n*FTP01=z\r\n");
}

// Control bytes and bytes above 0x7F in an entry must come through reading and writing without any
// conversion, as they may be part of a file name in the program's character set.
TEST(ProjectFileTest, BinaryBytesStayAsTheyAre) {
    std::string bytes("p\xE0ge\x02x.zmt*\x01\xFF*\x7F", 14);
    const ProjectFileData data = ParseProjectText(LString(bytes + "\r\n"));
    ASSERT_EQ(data.entries.size(), 1u);
    EXPECT_EQ(data.entries[0].ToStdString(), bytes);
    EXPECT_EQ(FormatProjectText(data).ToStdString(), bytes + "\r\n*SaveStyle=0\r\n");
}

TEST(ProjectFileTest, AnEntryLineHoldingByteZeroIsRefused) {
    // The system would open "index.zmt" while the line names "index.zmt\0x".
    const std::string line("index.zmt\0x*index.html**0", 25);
    EXPECT_THROW(ParseProjectText(LString("a.zmt\r\n\r\n" + line + "\r\n"), "site.zmp"), Exception);
    // A setting keeps its bytes; only entries name files.
    EXPECT_NO_THROW(ParseProjectText(LString(std::string("*Other=a\0b\r\n", 12))));
}

} // namespace
