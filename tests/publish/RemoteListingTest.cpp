/*
 * Feeds literal listing lines, as FTP servers print them, to ParseRemoteListing and checks the
 * entries that come back, with no server involved. Accepted lines stand in tables that
 * ExpectEntries walks, and malformed ones in loops that expect an Exception. The current time is
 * passed in as an argument, so the guessing of missing years gives the same result on whatever day
 * the tests run. The last tests check the conversion to seconds and RemoteNameFor, which turns
 * local output names into remote ones or refuses them.
 */
#include "publish/RemoteListing.h"
#include "base/Errors.h"
#include "publish/RemoteName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: the raw line, then the fields that its single parsed entry must have.
struct Expected {
    const char* line;
    const char* name;
    int64_t size;
    bool directory;
    platform::DateTime time;
};

// Renders a time down to the minute, so seconds take no part in the comparison and a mismatch
// prints as a readable date.
std::string Show(const platform::DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

// Parses each row as a listing of its own, so no row depends on the one before it. The line is
// attached to each check to identify the failing row.
void ExpectEntries(const std::vector<Expected>& cases, const platform::DateTime& now) {
    for (const Expected& c : cases) {
        const std::vector<RemoteFile> files = ParseRemoteListing({LString(c.line)}, now);
        // Must stop here on a mismatch, because files[0] below needs an entry. ASSERT_EQ returns
        // from this helper only: the remaining rows are skipped, but the calling test carries on.
        ASSERT_EQ(files.size(), 1u) << c.line;
        EXPECT_EQ(files[0].Name, c.name) << c.line;
        EXPECT_EQ(files[0].Size, c.size) << c.line;
        EXPECT_EQ(files[0].IsDirectory, c.directory) << c.line;
        EXPECT_EQ(Show(files[0].Time), Show(c.time)) << c.line;
    }
}

// The "now" for lines that carry no year: noon, which makes the one-day limit fall at 12:00 on 16
// June.
const platform::DateTime June2026{2026, 6, 15, 12, 0, 0};

// A date with a clock time takes its year from now, while one with a year gets midnight. The rows
// also pin that runs of spaces inside a name survive, a link loses its target, the group column
// may be missing, tabs separate columns, a trailing CR LF is dropped, non-ASCII bytes pass
// unchanged and sizes may exceed 32 bits.
TEST(UnixListing, LinesOfRealServers) {
    ExpectEntries(
        {
            {"-rw-r--r--    1 web      web          1234 Jun 14 23:59 index.html",
             "index.html",
             1234,
             false,
             {2026, 6, 14, 23, 59, 0}},
            {"drwxr-xr-x    2 web      web          4096 Mar  5  2021 images",
             "images",
             4096,
             true,
             {2021, 3, 5, 0, 0, 0}},
            {"-rw-r--r--   1 web web 10 Jan  2 03:04 two  spaces name.html",
             "two  spaces name.html",
             10,
             false,
             {2026, 1, 2, 3, 4, 0}},
            {"lrwxrwxrwx 1 web web 9 Feb  1 10:00 link -> target",
             "link",
             9,
             false,
             {2026, 2, 1, 10, 0, 0}},
            {"-rw-r--r-- 1 ftp 77 Feb  1 10:00 nogroup.txt",
             "nogroup.txt",
             77,
             false,
             {2026, 2, 1, 10, 0, 0}},
            {"-rw-r--r--\t1 web\tweb\t5 Feb  1 10:00 tabs.txt\r\n",
             "tabs.txt",
             5,
             false,
             {2026, 2, 1, 10, 0, 0}},
            {"-rw-r--r-- 1 web web 3 Apr 30 08:15 \xcf\xf0\xe8\xe2\xe5\xf2.html",
             "\xcf\xf0\xe8\xe2\xe5\xf2.html",
             3,
             false,
             {2026, 4, 30, 8, 15, 0}},
            {"-rw-r--r-- 1 web web 12345678901 Jun 15 11:00 big.iso",
             "big.iso",
             12345678901LL,
             false,
             {2026, 6, 15, 11, 0, 0}},
        },
        June2026);
}

// At 20:00 on 31 December the file's time is 3 hours 59 minutes ahead, within the one-day
// allowance, so the year stays 2026. On 3 January 2027 the same date in 2027 would be almost a
// year ahead, so 2026 is chosen again.
TEST(UnixListing, TheExampleOfTheLastDayOfTheYear) {
    const char* line = "-rw-r--r-- 1 web web 1234 Dec 31 23:59 index.html";
    ExpectEntries({{line, "index.html", 1234, false, {2026, 12, 31, 23, 59, 0}}},
                  {2026, 12, 31, 20, 0, 0});
    // Listed in January, the same line is last year's file.
    ExpectEntries({{line, "index.html", 1234, false, {2026, 12, 31, 23, 59, 0}}},
                  {2027, 1, 3, 9, 0, 0});
}

// With now at 15 June 12:00, 16 June 11:00 is 23 hours ahead and keeps 2026, but 12:01 is a minute
// over 24 hours and falls back to 2025. The leap day does not exist in 2025, so it must not be
// rejected before the previous year has been tried.
TEST(UnixListing, DateWithoutYearMoreThanADayAheadIsLastYears) {
    ExpectEntries(
        {
            // within a day of now (the server's clock may be ahead): this year
            {"-rw-r--r-- 1 web web 1 Jun 16 11:00 a", "a", 1, false, {2026, 6, 16, 11, 0, 0}},
            {"-rw-r--r-- 1 web web 1 Jun 16 12:01 b", "b", 1, false, {2025, 6, 16, 12, 1, 0}},
            {"-rw-r--r-- 1 web web 1 Nov 20 12:00 c", "c", 1, false, {2025, 11, 20, 12, 0, 0}},
        },
        June2026);
    // 29 February of a leap year, listed in the year after.
    ExpectEntries(
        {{"-rw-r--r-- 1 web web 1 Feb 29 10:00 leap", "leap", 1, false, {2024, 2, 29, 10, 0, 0}}},
        {2025, 1, 10, 0, 0, 0});
}

// Lines without a usable entry, the empty one included, are passed over without an error, and the
// rest keep their order.
TEST(UnixListing, TotalLinesAndDotEntriesAreSkipped) {
    const std::vector<LString> lines = {
        "total 12",
        "drwxr-xr-x 3 web web 4096 Jun  1 10:00 .",
        "drwxr-xr-x 9 web web 4096 Jun  1 10:00 ..",
        "-rw-r--r-- 1 web web 10 Jun  1 10:00 a.html",
        "",
        "drwxr-xr-x 2 web web 4096 Jun  1 10:00 sub",
    };
    const std::vector<RemoteFile> files = ParseRemoteListing(lines, June2026);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Name, "a.html");
    EXPECT_FALSE(files[0].IsDirectory);
    EXPECT_EQ(files[1].Name, "sub");
    EXPECT_TRUE(files[1].IsDirectory);
}

// One bad line is enough to make the whole call throw. Month names are case-sensitive, days are
// checked against the month, and a size such as 1x is refused instead of being read as 1.
TEST(UnixListing, UnreadableLinesRaiseErrors) {
    for (const char* line : {
             "-rw-r--r-- 1 web web 10 Foo  2 03:04 unknown-month",
             "-rw-r--r-- 1 web web 10 jan  2 03:04 month-case",
             "-rw-r--r-- 1 web web 10 Feb 30 03:04 impossible-day",
             "-rw-r--r-- 1 web web 10 Jan  2 25:04 impossible-hour",
             "-rw-r--r-- 1 web web 10 Jan  2 03:64 impossible-minute",
             "-rw-r--r-- 1 web web 10 Jan  0 03:04 day-zero",
             "-rw-r--r-- 1 web web 1x Jan  2 03:04 bad-size",
             "-rw-r--r-- 1 web web 10 Jan  2 203 bad-year",
             "-rw-r--r-- 1 web",
         }) {
        EXPECT_THROW(ParseRemoteListing({LString(line)}, June2026), Exception) << line;
    }
}

// Dates are month first. 12:30AM becomes 00:30, 12:30PM stays 12:30 and 01:05PM becomes 13:05;
// without a mark the hour is on the 24-hour clock. Two-digit years up to 69 belong to 2000 and
// from 70 to 1900, so 69 gives 2069 and 70 gives 1970. A directory has no size column and reports
// 0.
TEST(DosListing, TwelveHourClock) {
    ExpectEntries(
        {
            {"12-31-19  12:30PM       1234 noon.html",
             "noon.html",
             1234,
             false,
             {2019, 12, 31, 12, 30, 0}},
            {"01-02-24  12:30AM         10 midnight.html",
             "midnight.html",
             10,
             false,
             {2024, 1, 2, 0, 30, 0}},
            {"01-02-24  01:05PM         10 afternoon.html",
             "afternoon.html",
             10,
             false,
             {2024, 1, 2, 13, 5, 0}},
            {"01-02-24  11:59am         10 morning.html",
             "morning.html",
             10,
             false,
             {2024, 1, 2, 11, 59, 0}},
            {"01-02-98  11:59AM       <DIR>          old dir",
             "old dir",
             0,
             true,
             {1998, 1, 2, 11, 59, 0}},
            {"01-02-2024  23:15         55 four-digit-year.html",
             "four-digit-year.html",
             55,
             false,
             {2024, 1, 2, 23, 15, 0}},
            {"06-15-69  09:00PM          1 pivot.html",
             "pivot.html",
             1,
             false,
             {2069, 6, 15, 21, 0, 0}},
            {"06-15-70  09:00PM          1 pivot.html",
             "pivot.html",
             1,
             false,
             {1970, 6, 15, 21, 0, 0}},
        },
        June2026);
}

// The listing opens with entries that are themselves dropped, yet the file after them must still
// be read in the DOS format.
TEST(DosListing, DotEntriesAreSkippedAndFormatIsDecidedOnce) {
    const std::vector<LString> lines = {
        "01-02-24  01:05PM       <DIR>          .",
        "01-02-24  01:05PM       <DIR>          ..",
        "01-02-24  01:05PM                 7 a b.html",
    };
    const std::vector<RemoteFile> files = ParseRemoteListing(lines, June2026);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Name, "a b.html");
}

// With AM or PM the hour must be 1 to 12, so 13 and 00 are refused; without a mark 24 is already
// too large. The last row ends before the size and name.
TEST(DosListing, UnreadableDatesRaiseErrors) {
    for (const char* line : {
             "13-02-24  01:05PM 10 month-13",
             "02-30-24  01:05PM 10 impossible-day",
             "01-02-24  13:05PM 10 hour-13-pm",
             "01-02-24  00:05AM 10 hour-0-am",
             "01-02-24  24:05 10 hour-24",
             "01-02-24  01:05XM 10 bad-mark",
             "01-02-123  01:05PM 10 three-digit-year",
             "01-02-24  01:05PM",
         }) {
        EXPECT_THROW(ParseRemoteListing({LString(line)}, June2026), Exception) << line;
    }
}

TEST(ListingFormat, DecidedFromTheFirstLine) {
    EXPECT_EQ(DetectListingFormat("12-31-19  12:30PM  1234 a.html"), ListingFormat::Dos);
    EXPECT_EQ(DetectListingFormat("-rw-r--r-- 1 web web 1 Jun 1 10:00 a"), ListingFormat::Unix);
    EXPECT_EQ(DetectListingFormat("drwxr-xr-x 1 web web 1 Jun 1 10:00 a"), ListingFormat::Unix);
    // The file's name looks like a DOS date and a total line comes first; neither may turn this
    // listing into a DOS one.
    const std::vector<RemoteFile> files =
        ParseRemoteListing({"total 1", "-rw-r--r-- 1 web web 1 Jun  1 10:00 12-31-19"}, June2026);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Name, "12-31-19");
}

// No time zone shift is applied. The second value is 11017 days, 29 February 2000 included, times
// 86400, plus 45000 seconds for 12:30.
TEST(ListingTime, SecondsSince1970) {
    RemoteFile file;
    file.Time = {1970, 1, 2, 0, 0, 0};
    EXPECT_EQ(file.Seconds(), 86400);
    file.Time = {2000, 3, 1, 12, 30, 0};
    EXPECT_EQ(file.Seconds(), 951913800);
}

// Backslashes become slashes. Two dots are refused only as a whole path component, so ..hidden and
// x..y.html pass.
TEST(RemoteNames, OutputNamesBecomeRemoteNames) {
    const struct {
        const char* output;
        const char* remote;
    } accepted[] = {
        {"index.html", "index.html"},
        {"img\\logo.gif", "img/logo.gif"},
        {"a b.html", "a b.html"},
        {"..hidden", "..hidden"},
        {"docs/x..y.html", "docs/x..y.html"},
        {"\xcf\xf0.html", "\xcf\xf0.html"},
    };
    for (const auto& c : accepted) {
        LString remote;
        ASSERT_TRUE(RemoteNameFor(c.output, remote)) << c.output;
        EXPECT_EQ(remote, c.remote);
    }
}

TEST(RemoteNames, NamesThatCouldLeaveTheRemoteDirectoryAreRefused) {
    // Covers empty names and components, parent components with either slash, absolute paths,
    // colons, a wildcard and control characters. The literal after \x01 is split because a hex
    // escape swallows following hex digits, and b is one.
    for (const char* output : {"", "..", "..\\up.html", "a\\..\\..\\b.html", "a/../b", "\\etc\\x",
                               "/abs.html", "C:\\x.html", "c:x.html", "a:b", "a*b.html",
                               "a\x01"
                               "b",
                               "a\nb", "a\rb", "a\tb", "a\x7f", "dir\\", "a\\\\b", "a\\.."}) {
        // Filled beforehand to show that a refusal leaves the output argument untouched.
        LString remote = "unchanged";
        EXPECT_FALSE(RemoteNameFor(output, remote)) << output;
        EXPECT_EQ(remote, "unchanged");
    }
}

} // namespace
