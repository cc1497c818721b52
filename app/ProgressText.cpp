/*
 * Turns a job's counters, running time and byte counts into short display texts. ElapsedText and
 * ByteText format single values; CountStatus and TransferStatus put them behind the done/total
 * count and add the item last if there is one. Nothing is kept between calls, so a caller passes
 * the full totals for each refresh.
 */
#include "app/ProgressText.h"

#include <cstdio>

std::string ElapsedText(std::chrono::steady_clock::duration elapsed) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    // 3725 seconds give 1, 62 % 60 = 2 and 5, so "1:02:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string ByteText(int64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // Stops at the last unit, so larger values just grow there. 1572864 bytes start as 1536 KiB
    // and become "1.5 MiB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string CountStatus(int done, int total, std::chrono::steady_clock::duration elapsed,
                        std::string_view item) {
    std::string text =
        "[" + std::to_string(done) + "/" + std::to_string(total) + "] " + ElapsedText(elapsed);
    if (!item.empty())
        text.append(" ").append(item);
    return text;
}

std::string TransferStatus(int done, int total, std::chrono::steady_clock::duration elapsed,
                           int64_t bytes, std::string_view item) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // The average since the start; zero elapsed time gives 0 instead of a division by zero.
    const int64_t rate =
        seconds > 0 ? static_cast<int64_t>(static_cast<double>(bytes) / seconds) : 0;
    std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "] " +
                       ElapsedText(elapsed) + " " + ByteText(bytes) + " " + ByteText(rate) + "/s";
    if (!item.empty())
        text.append(" ").append(item);
    return text;
}
