// LIST answers of any server: lines split at LF, parsed as one listing.
#include "base/Errors.h"
#include "publish/RemoteListing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<LString> lines;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            lines.emplace_back(text + start, static_cast<int>(i - start));
            start = i + 1;
        }
    }
    try {
        ParseRemoteListing(lines, platform::DateTime{2026, 1, 1, 0, 30, 0});
    } catch (const Exception&) {
    }
    return 0;
}
