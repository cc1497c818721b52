#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The texts of a job's status line.

// "1:05" (minutes and seconds), "1:02:03" from an hour on.
std::string ElapsedText(std::chrono::steady_clock::duration elapsed);
// "512 B", "1.5 KiB", "12.0 MiB", "1.2 GiB".
std::string ByteText(int64_t bytes);
// "[done/total] elapsed item"; the item goes last, where the line is cut.
std::string CountStatus(int done, int total, std::chrono::steady_clock::duration elapsed,
                        std::string_view item);
// The same with the bytes sent and the rate: "... 1.5 MiB 300.0 KiB/s item".
std::string TransferStatus(int done, int total, std::chrono::steady_clock::duration elapsed,
                           int64_t bytes, std::string_view item);
