// HTML text of any kind: the declared character set is found inside the
// text, and replacing it changes exactly that stretch.
#include "html/Charset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    int start = 0, length = 0;
    if (!FindDeclaredCharset(text, start, length))
        return 0;
    if (start < 1 || length < 0 || start + length > text.Length() + 1)
        std::abort();
    LString replaced = text;
    if (ReplaceDeclaredCharset(replaced, "koi8-r")) {
        if (replaced.Length() != text.Length() - length + 6 ||
            replaced.SubString(1, start - 1) != text.SubString(1, start - 1) ||
            replaced.SubString(start, 6) != "koi8-r")
            std::abort();
    } else if (replaced != text) {
        std::abort();
    }
    return 0;
}
