/*
 * Turns day numbers into date and time text. DayNumberText decodes the number into a CalendarTime,
 * then writes it with the short date pattern and, when needed, the long time pattern. The patterns
 * come from the caller; SystemDateFormats supplies either the installed pair or one chosen from
 * the environment's locale. The installed pair is the one piece of changeable state kept here.
 */
#include "engine/DateText.h"

#include <cmath>
#include <cstdlib>

namespace Engine {
namespace {

constexpr long long MillisecondsPerDay = 86400000;
// Day numbers of 1 January 0001 and 31 December 9999.
constexpr long long FirstDay = -693593;
constexpr long long LastDay = 2958465;
// 1 January 1970 as a day number.
constexpr long long UnixEpochDay = 25569;

const char* const MonthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
const char* const DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// Empty until SetDateFormats stores a pair; being local to the function, it is constructed on
// first use.
std::optional<DateFormats>& Installed() {
    static std::optional<DateFormats> formats;
    return formats;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(long long z, int& year, int& month, int& day) {
    // Counts from 1 March of year 0, so a leap day falls at the end of a counted year. Day 0
    // becomes 719468, which gives era 4, yoe 369, doy 306 and mp 10, hence 1 January 1970.
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down to the
    // right 400-year era.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the year that began in March, so they belong to the next civil
    // year.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The width is a minimum: 5 with width 2 gives 05, while a longer number is kept whole.
void AppendNumber(LString& out, int value, int width) {
    LString digits(value);
    for (int i = digits.Length(); i < width; ++i)
        out += '0';
    out += digits;
}

void AppendPrefix(LString& out, const char* name, int length) {
    out.Append(name, length);
}

// Looks at the whole pattern, because the marker may come after the hour it affects. A doubled
// quote toggles twice and so leaves the state unchanged.
bool HasAmPm(std::string_view pattern) {
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'A' || c == 'a'))
            return true;
    }
    return false;
}

// For `ru_RU.UTF-8` this returns ru and sets the territory to RU. Both are views into the caller's
// text and must not outlive it.
std::string_view LanguageOf(std::string_view locale, std::string_view& territory) {
    const size_t end = locale.find_first_of(".@");
    if (end != std::string_view::npos)
        locale = locale.substr(0, end);
    const size_t underscore = locale.find('_');
    territory =
        underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1);
    return locale.substr(0, underscore);
}

std::string EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so the next name is tried.
        if (value && *value)
            return value;
    }
    return "C";
}

} // namespace

DateFormats DateFormatsForLocale(std::string_view locale) {
    std::string_view territory;
    const std::string_view language = LanguageOf(locale, territory);
    // Only English looks at the territory: GB has its own pair, and every other one gets the
    // month-first pair.
    if (language == "en")
        return territory == "GB" ? DateFormats{"dd/MM/yyyy", "HH:mm:ss"}
                                 : DateFormats{"M/d/yy", "h:mm:ss AP"};
    if (language == "de")
        return {"dd.MM.yy", "HH:mm:ss"};
    if (language == "fr")
        return {"dd/MM/yyyy", "HH:mm:ss"};
    if (language == "ru")
        return {"dd.MM.yyyy", "HH:mm:ss"};
    if (language == "uk")
        return {"dd.MM.yy", "HH:mm:ss"};
    return {"d MMM yyyy", "HH:mm:ss"};
}

DateFormats SystemDateFormats() {
    if (Installed())
        return *Installed();
    return DateFormatsForLocale(EnvironmentLocale());
}

// An empty optional clears the installed pair, after which SystemDateFormats reads the environment
// again.
void SetDateFormats(std::optional<DateFormats> formats) {
    if (formats) {
        formats->shortDate = WithoutTimeZone(formats->shortDate);
        formats->longTime = WithoutTimeZone(formats->longTime);
    }
    Installed() = std::move(formats);
}

std::string WithoutTimeZone(std::string_view pattern) {
    std::string result;
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == 't') {
            // Drops the blanks that set the token apart, so `h:mm:ss t` becomes `h:mm:ss`. The
            // quotes themselves are kept, since FormatCalendarTime still needs them.
            while (!result.empty() && result.back() == ' ')
                result.pop_back();
            continue;
        }
        result += c;
    }
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

bool DecodeDayNumber(long double days, CalendarTime& time) {
    if (!std::isfinite(days))
        return false;
    const long double whole = std::trunc(days);
    // Bounds the value before the integer conversion. The extra day at the lower end lets a time
    // that rounds up to a full day still reach FirstDay; the exact check follows the rounding.
    if (whole < FirstDay - 1 || whole > LastDay + 1)
        return false;
    long long day = static_cast<long long>(whole);
    // The fraction counts forward even for negative numbers: -1.25 is day -1 at 06:00, that is 29
    // December 1899.
    long long ms = std::llround(std::fabs(days - whole) * MillisecondsPerDay);
    // A fraction just below 1 can round to a full day; it then becomes midnight of the next day
    // instead of hour 24.
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        ++day;
    }
    if (day < FirstDay || day > LastDay)
        return false;
    const long long unixDay = day - UnixEpochDay;
    CivilFromDays(unixDay, time.year, time.month, time.day);
    // 1 January 1970 was a Thursday, hence the 4. Adding 7 lifts the negative remainders of
    // earlier days: day -1 gives 10 % 7 = 3, Wednesday.
    time.weekday = static_cast<int>(((unixDay % 7) + 7 + 4) % 7);
    time.hour = static_cast<int>(ms / 3600000);
    time.minute = static_cast<int>(ms / 60000 % 60);
    time.second = static_cast<int>(ms / 1000 % 60);
    time.millisecond = static_cast<int>(ms % 1000);
    return true;
}

// Reads the pattern as quoted stretches and runs of one repeated byte. The month must be 1 to 12
// and the weekday 0 to 6, as they index the name tables.
LString FormatCalendarTime(std::string_view pattern, const CalendarTime& time) {
    const bool twelveHours = HasAmPm(pattern);
    LString out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            // Quoted text; '' is one quote, inside quotes or out.
            const size_t close = pattern.find('\'', i + 1);
            if (close == i + 1) {
                out += '\'';
                i += 2;
                continue;
            }
            size_t at = i + 1;
            for (;;) {
                const size_t quote = pattern.find('\'', at);
                // Without a closing quote, the rest of the pattern is literal text.
                if (quote == std::string_view::npos) {
                    out += pattern.substr(at);
                    i = pattern.size();
                    break;
                }
                out += pattern.substr(at, quote - at);
                // A doubled quote does not end the stretch: `'o''clock'` gives o'clock.
                if (quote + 1 < pattern.size() && pattern[quote + 1] == '\'') {
                    out += '\'';
                    at = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == c)
            ++count;
        switch (c) {
        case 'd':
            if (count >= 4)
                out += DayNames[time.weekday];
            else if (count == 3)
                AppendPrefix(out, DayNames[time.weekday], 3);
            else
                AppendNumber(out, time.day, static_cast<int>(count));
            break;
        case 'M':
            if (count >= 4)
                out += MonthNames[time.month - 1];
            else if (count == 3)
                AppendPrefix(out, MonthNames[time.month - 1], 3);
            else
                AppendNumber(out, time.month, static_cast<int>(count));
            break;
        case 'y':
            if (count >= 4)
                AppendNumber(out, time.year, 4);
            else if (count >= 2)
                AppendNumber(out, time.year % 100, 2);
            else
                out += 'y';
            break;
        case 'h':
        case 'H': {
            int hour = time.hour;
            // H keeps 24 hours even beside an AM/PM marker. With h, hour 0 becomes 12 and 13
            // becomes 1.
            if (c == 'h' && twelveHours) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            AppendNumber(out, hour, count >= 2 ? 2 : 1);
            break;
        }
        case 'm':
            AppendNumber(out, time.minute, count >= 2 ? 2 : 1);
            break;
        case 's':
            AppendNumber(out, time.second, count >= 2 ? 2 : 1);
            break;
        case 'z':
            if (count >= 3) {
                AppendNumber(out, time.millisecond, 3);
            } else {
                // Pads to three digits before trimming trailing zeros, so 120 ms gives 12, 5 ms
                // gives 005 and 0 gives 0. LString positions start at 1 here.
                LString digits;
                AppendNumber(digits, time.millisecond, 3);
                int length = digits.Length();
                while (length > 1 && digits[length] == '0')
                    --length;
                out += digits.SubString(1, length);
            }
            break;
        case 'A':
        case 'a': {
            const bool pm = time.hour >= 12;
            const bool upper = c == 'A';
            out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            // AP and ap are one token, as A and a.
            count = 1;
            if (i + 1 < pattern.size() && (pattern[i + 1] == 'P' || pattern[i + 1] == 'p'))
                count = 2;
            break;
        }
        case 't':
            break; // no time zone is shown
        default:
            out.Append(pattern.data() + i, static_cast<int>(count));
            break;
        }
        i += count;
    }
    return out;
}

bool DayNumberText(long double days, const DateFormats& formats, LString& text) {
    CalendarTime time;
    if (!DecodeDayNumber(days, time))
        return false;
    text = FormatCalendarTime(formats.shortDate, time);
    // Milliseconds do not count: 0.000005 days is 432 ms and shows the date alone. With the C
    // formats, 1.5 gives `31 Dec 1899 12:00:00`.
    if (time.hour != 0 || time.minute != 0 || time.second != 0) {
        text += ' ';
        text += FormatCalendarTime(formats.longTime, time);
    }
    return true;
}

} // namespace Engine
