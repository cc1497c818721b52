#pragma once

#include "base/LString.h"

#include <optional>
#include <string>
#include <string_view>

// Dates and times as users read them: day numbers (days from 30 December
// 1899, the time of day as fraction) written in the system's short date and
// long time formats.
namespace Engine {

// Patterns in the notation of Qt's date formats: d dd ddd dddd, M MM MMM
// MMMM, yy yyyy, h hh H HH, m mm, s ss, z zzz, AP ap A a, 'quoted text'
// ('' for a quote); other bytes stand for themselves. Names of days and
// months are English.
struct DateFormats {
    std::string shortDate;
    std::string longTime;
};

// The formats of a locale name such as "C", "ru_RU.UTF-8" or "en_GB" (the
// time-zone token removed from the long time). Known: C (and POSIX), en_US,
// en_GB, de, fr, ru, uk; others get those of C.
DateFormats DateFormatsForLocale(std::string_view locale);
// The formats in use: those installed by SetDateFormats, else those of the
// locale of the environment (LC_ALL, LC_TIME, LANG).
DateFormats SystemDateFormats();
// Installs the desktop's formats (for example QLocale's); the time-zone
// token `t` is removed. Nothing restores the environment's formats.
void SetDateFormats(std::optional<DateFormats> formats);
// A pattern without its time-zone token `t` and the blanks before it.
std::string WithoutTimeZone(std::string_view pattern);

// A calendar date and time of day.
struct CalendarTime {
    int year, month, day;
    int hour, minute, second, millisecond;
    int weekday; // 0 Sunday .. 6 Saturday
};

// The date of the whole part of `days` (toward zero) and the time of its
// fraction (of the absolute value), rounded to milliseconds. False when the
// number is not finite or the date lies outside the years 1 to 9999.
bool DecodeDayNumber(long double days, CalendarTime& time);

// The time written with a pattern.
LString FormatCalendarTime(std::string_view pattern, const CalendarTime& time);

// The short date and, unless the time is midnight, a blank and the long
// time. False as DecodeDayNumber.
bool DayNumberText(long double days, const DateFormats& formats, LString& text);

} // namespace Engine
