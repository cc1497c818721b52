/*
 * Reads and sets file times and converts them between whole seconds with nanoseconds since 1970,
 * fractional day numbers and calendar fields. The setters touch the last-write time alone and
 * report a failed call through errno. Both day-number conversions take the zone offset from one
 * helper, and the way back from local time has to find that offset before it knows the moment.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr long double SecondsPerDay = 86400.0L;
constexpr long double UnixEpochDay = 25569.0L;       // 1970-01-01 counted from 1899-12-30
constexpr long double FirstSecond = -62135596800.0L; // 0001-01-01 00:00:00 UTC
constexpr long double LastSecond = 253402300799.0L;  // 9999-12-31 23:59:59 UTC

// Seconds east of UTC that the zone rules give for this very moment, summer time included; 0 when
// the moment cannot be broken down.
long UtcOffset(time_t t) {
    struct tm local;
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

} // namespace

bool SetWriteTime(const LString& path, FileTime time) {
    const std::string native = NativePath(path);
    if (native.empty())
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is, and the seconds beside it are then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = time.nanoseconds;
    if (::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
        return FailFromErrno(errno, native);
    return true;
}

bool SetWriteTime(int fd, FileTime time) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = time.nanoseconds;
    if (::futimens(fd, times) != 0)
        return FailFromErrno(errno);
    return true;
}

bool GetWriteTime(int fd, FileTime& time) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return FailFromErrno(errno);
    time = {static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int32_t>(st.st_mtim.tv_nsec)};
    return true;
}

FileTime Now() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return {static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec)};
}

long double ToDayNumber(FileTime time, bool local) {
    // 43200 seconds in UTC give 0.5 + 25569, the day number 25569.5.
    long double seconds = static_cast<long double>(time.seconds) + time.nanoseconds / 1e9L;
    if (local)
        seconds += UtcOffset(static_cast<time_t>(time.seconds));
    return seconds / SecondsPerDay + UnixEpochDay;
}

FileTime FromDayNumber(long double days, bool local) {
    long double seconds = (days - UnixEpochDay) * SecondsPerDay;
    if (!std::isfinite(seconds))
        return {};
    // Years 1 to 9999, the range of a date-time; also keeps the conversions
    // below inside their types.
    seconds = std::clamp(seconds, FirstSecond, LastSecond);
    if (local) {
        // The offset of the moment itself; one correction settles it.
        const long guess = UtcOffset(static_cast<time_t>(seconds));
        // With an offset of 3600, local 43200 is looked up again at 39600, and the offset found
        // there is taken off.
        seconds -= UtcOffset(static_cast<time_t>(seconds - guess));
    }
    // Floor keeps the nanoseconds from going negative before 1970: -0.25 becomes second -1 and
    // 750000000.
    const long double whole = std::floor(seconds);
    FileTime t;
    t.seconds = static_cast<int64_t>(whole);
    t.nanoseconds = static_cast<int32_t>(std::llround((seconds - whole) * 1e9L));
    // Rounding can reach a full second, as .9999999999 does, so it is carried over.
    if (t.nanoseconds >= 1000000000) {
        t.seconds += 1;
        t.nanoseconds -= 1000000000;
    }
    return t;
}

DateTime ToDateTime(FileTime time, bool local) {
    const time_t t = static_cast<time_t>(time.seconds);
    struct tm parts {};
    if (local)
        ::localtime_r(&t, &parts);
    else
        ::gmtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace platform
