/*
 * Builds the quoted form byte by byte, or returns the text unchanged when it is short enough and
 * holds no byte 0.
 */
#include "base/QuotedText.h"

#include <string_view>

LString QuotedText(const LString& text, size_t maxLength) {
    const std::string_view bytes = text.View();
    const bool cut = bytes.size() > maxLength;
    if (!cut && bytes.find('\0') == std::string_view::npos)
        return text;
    // A cut to 10 leaves 7 bytes before the dots; otherwise doubling allows for escapes.
    const size_t room = cut ? maxLength - 3 : bytes.size() * 2;
    LString quoted;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t width = bytes[i] == '\0' ? 2 : 1;
        if (static_cast<size_t>(quoted.Length()) + width > room)
            break;
        if (bytes[i] == '\0')
            quoted += "\\0";
        else
            quoted += bytes[i];
    }
    if (cut)
        quoted += "...";
    return quoted;
}
