/*
 * Turns the raw lines of a LIST answer into RemoteFile entries and tells which listed names are
 * plain. ParseRemoteListing splits a line into cleaned words, passes over lines without an entry,
 * settles the format on the first line that remains and sends that line and the later ones to the
 * same parser. The words give type, size and date, while the name is cut from the raw line. A
 * parser returns false for a dot entry and throws for a line it cannot read, so one bad line ends
 * the whole parse without a partial result.
 */
#include "publish/RemoteListing.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Messages.h"

#include <string_view>

namespace {

// The cast matters where char is signed: a byte from 128 up would be negative, count as a
// separator and split names with accented letters.
bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The line with control bytes as spaces, trimmed, runs of spaces as one.
LString Cleaned(const LString& raw) {
    LString line = raw;
    line.ControlsToSpaces();
    line.CollapseSpaces();
    return line;
}

std::vector<LString> Words(const LString& cleaned) {
    std::vector<LString> words;
    if (cleaned.IsEmpty())
        return words;
    const int count = cleaned.FieldCount(' ');
    // Fields count from 1 and the vector from 0, so the sixth word of a line is words[5].
    for (int n = 1; n <= count; ++n)
        words.push_back(cleaned.Field(' ', n));
    return words;
}

// The raw line after its first `skip` words and the separators after them,
// without the line end.
LString RestAfterWords(const LString& raw, int skip) {
    // With skip 2, "a  b   my  file\r\n" gives "my  file": the loops step over "a" and "b" with
    // the separators behind them, and only the line end is cut from the tail. A line with too few
    // words gives an empty name, which both parsers refuse.
    std::string_view text = raw.View();
    size_t i = 0;
    while (i < text.size() && IsSeparator(text[i]))
        ++i;
    for (int n = 0; n < skip; ++n) {
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
    }
    std::string_view rest = text.substr(i);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.remove_suffix(1);
    return LString(rest);
}

[[noreturn]] void Unreadable(const char* key, const LString& line) {
    throw Exception(MesName(key) + ": " + Cleaned(line));
}

bool Digits(const LString& text, int64_t& value) {
    // Eighteen digits always fit into 64 bits, so the loop below cannot overflow. A sign or a
    // space makes the text no number.
    if (text.IsEmpty() || text.Length() > 18)
        return false;
    value = 0;
    for (const char c : text.View()) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

int Month(const LString& name) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        if (name == names[m])
            return m + 1;
    return 0;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(int year, int month, int day) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= days[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is taken to begin in March, which puts the leap day at its end. For 1970-01-01 that
    // gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t SecondsOf(const platform::DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

bool IsDot(const LString& name) {
    return name == "." || name == "..";
}

// "hh:mm" with one or two digits for the hours.
bool ClockTime(const LString& text, int& hour, int& minute, LString& rest) {
    // "11:59PM" has its colon at 3, giving 11, 59 and the rest "PM"; "7:05" has it at 2 and leaves
    // the rest empty. The range of the hour is left to the callers, whose limits differ.
    const int colon = text.Find(":", 1);
    int64_t h = 0, m = 0;
    if (colon < 2 || colon > 3 || text.Length() < colon + 2 ||
        !Digits(text.SubString(1, colon - 1), h) || !Digits(text.SubString(colon + 1, 2), m))
        return false;
    hour = static_cast<int>(h);
    minute = static_cast<int>(m);
    rest = text.SubString(colon + 3, text.Length());
    return minute <= 59;
}

bool ParseUnixLine(const LString& raw, const std::vector<LString>& words,
                   const platform::DateTime& now, RemoteFile& file) {
    // permissions links owner group size month day time-or-year name; some
    // servers leave out the group.
    size_t month = 5;
    // With a group the month is words[5], without one words[4]. The word count alone cannot
    // decide: a line without a group but with a space in its name also has nine words, and then
    // words[5] is the day.
    if (words.size() < 9 || Month(words[5]) == 0) {
        if (words.size() >= 8 && Month(words[4]) != 0)
            month = 4;
        else if (words.size() < 8)
            Unreadable("FtpBadListing", raw);
        else
            Unreadable("FtpBadListingDate", raw);
    }
    if (!Digits(words[month - 1], file.Size))
        Unreadable("FtpBadListing", raw);
    file.Name = RestAfterWords(raw, static_cast<int>(month) + 3);
    // Characters of an LString count from 1, so this is the first letter of the permissions.
    file.IsDirectory = words[0][1] == 'd';
    file.IsLink = words[0][1] == 'l';
    if (file.IsLink) {
        // A link is listed with its target: "current -> releases" has the arrow at 8, and the
        // first seven characters are the name.
        const int arrow = file.Name.Find(" -> ", 1);
        if (arrow > 0)
            file.Name = file.Name.SubString(1, arrow - 1);
    }
    if (file.Name.IsEmpty())
        Unreadable("FtpBadListing", raw);
    // Dot entries leave before the date is read, so an odd date on one of them does not fail the
    // listing.
    if (IsDot(file.Name))
        return false;

    const int monthNumber = Month(words[month]);
    int64_t day = 0;
    if (!Digits(words[month + 1], day) || day > 31)
        Unreadable("FtpBadListingDate", raw);
    const LString& last = words[month + 2];
    platform::DateTime t{0, monthNumber, static_cast<int>(day), 0, 0, 0};
    int hour = 0, minute = 0;
    LString rest;
    int64_t year = 0;
    if (ClockTime(last, hour, minute, rest) && rest.IsEmpty() && hour <= 23) {
        t.hour = hour;
        t.minute = minute;
        t.year = now.year;
        // With `now` at 2 January 2024, "Dec 31 23:59" is first tried in 2024 and then put in
        // 2023. "Feb 29" read in 2025 is no date there and becomes 2024. Validity is tested first,
        // so SecondsOf gets a real date.
        if (!IsValidDate(t.year, t.month, t.day) || SecondsOf(t) > SecondsOf(now) + 86400)
            --t.year;
    } else if (last.Length() == 4 && Digits(last, year)) {
        t.year = static_cast<int>(year);
    } else {
        Unreadable("FtpBadListingDate", raw);
    }
    if (!IsValidDate(t.year, t.month, t.day))
        Unreadable("FtpBadListingDate", raw);
    file.Time = t;
    return true;
}

bool ParseDosLine(const LString& raw, const std::vector<LString>& words, RemoteFile& file) {
    // mm-dd-yy  hh:mmAM  <DIR>|size  name
    if (words.size() < 4)
        Unreadable("FtpBadListing", raw);
    const LString& date = words[0];
    int64_t month = 0, day = 0, year = 0;
    if (date.FieldCount('-') != 3 || !Digits(date.Field('-', 1), month) ||
        !Digits(date.Field('-', 2), day) || !Digits(date.Field('-', 3), year))
        Unreadable("FtpBadListingDate", raw);
    const int yearDigits = date.Field('-', 3).Length();
    // Two digits turn at 70: 19 becomes 2019 and 98 becomes 1998.
    if (yearDigits <= 2)
        year += year < 70 ? 2000 : 1900;
    else if (yearDigits != 4)
        Unreadable("FtpBadListingDate", raw);

    int hour = 0, minute = 0;
    LString mark;
    if (!ClockTime(words[1], hour, minute, mark))
        Unreadable("FtpBadListingDate", raw);
    if (mark.IsEmpty()) {
        if (hour > 23)
            Unreadable("FtpBadListingDate", raw);
    } else {
        const LString upper = mark.UpperCase();
        if ((upper != "AM" && upper != "PM") || hour < 1 || hour > 12)
            Unreadable("FtpBadListingDate", raw);
        // 12:05AM becomes 0:05, 12:30PM stays 12:30 and 1:15PM becomes 13:15.
        if (upper == "PM" && hour < 12)
            hour += 12;
        else if (upper == "AM" && hour == 12)
            hour = 0;
    }
    if (!IsValidDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)))
        Unreadable("FtpBadListingDate", raw);
    file.Time = platform::DateTime{
        static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), hour, minute, 0};

    if (EqualNoCase(words[2].View(), "<DIR>"))
        file.IsDirectory = true;
    else if (!Digits(words[2], file.Size))
        Unreadable("FtpBadListing", raw);
    file.Name = RestAfterWords(raw, 3);
    if (file.Name.IsEmpty())
        Unreadable("FtpBadListing", raw);
    return !IsDot(file.Name);
}

bool IsSkipped(const std::vector<LString>& words) {
    // The empty test comes first because words[0] needs a word. A longer line that starts with
    // "total" is still read as an entry.
    return words.empty() ||
           (EqualNoCase(words[0].View(), "total") && (words.size() == 1 || words.size() == 2));
}

} // namespace

bool IsPlainListedName(const LString& name) {
    if (name.IsEmpty() || IsDot(name))
        return false;
    for (const char c : name.View()) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127 || c == '/' || c == '\\')
            return false;
    }
    return true;
}

int64_t RemoteFile::Seconds() const {
    return SecondsOf(Time);
}

ListingFormat DetectListingFormat(const LString& firstLine) {
    // "12-31-19" leaves "12", an integer; "drwxr-xr-x" leaves "drwxr", which is none.
    return Cleaned(firstLine).Before('-').IsInt() ? ListingFormat::Dos : ListingFormat::Unix;
}

std::vector<RemoteFile> ParseRemoteListing(const std::vector<LString>& lines,
                                           const platform::DateTime& now) {
    std::vector<RemoteFile> files;
    bool decided = false;
    ListingFormat format = ListingFormat::Unix;
    for (const LString& raw : lines) {
        const std::vector<LString> words = Words(Cleaned(raw));
        if (IsSkipped(words))
            continue;
        // Decided after the skip test, since a leading "total 24" says nothing about the format.
        if (!decided) {
            format = DetectListingFormat(raw);
            decided = true;
        }
        RemoteFile file;
        const bool keep = format == ListingFormat::Dos ? ParseDosLine(raw, words, file)
                                                       : ParseUnixLine(raw, words, now, file);
        if (keep)
            files.push_back(std::move(file));
    }
    return files;
}
