// Path helpers, masks and filters on arbitrary text.
#include "common/PathHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\0');
    const LString first(all.substr(0, split));
    // Without a NUL the second text is empty; adding 1 to npos would wrap to 0 and pass the whole
    // input again.
    const LString second(split == std::string_view::npos ? std::string_view()
                                                         : all.substr(split + 1));
    if (first.Length() > 2)
        RelativePath(first, second);
    AbsolutePath(first, second);
    MatchMask(first, second);
    MatchFilter(second, first);
    std::vector<LString> lines = {first, second, "SRC=\"x\""};
    SetAttributeValue(lines, first.UpperCase(), second);
    // The unsigned product wraps at 32 bits, so even small input sizes give values that fill the
    // high bytes.
    ColorToHex(static_cast<unsigned>(size) * 2654435761u);
    return 0;
}
