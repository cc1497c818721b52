/*
 * Builds the path part of an FTP URL in one pass over the bytes, reserving three output characters
 * per byte for the worst case.
 */
#include "publish/FtpUrl.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncodeFtpPath(const LString& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<size_t>(path.Length()) * 3);
    for (const char ch : path.View()) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside hex; as
        // unsigned it gives %E9.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
