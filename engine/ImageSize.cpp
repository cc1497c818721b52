/*
 * Picks a reader by the path's extension, opens the file and lets that reader take width and
 * height from the header bytes. BMP, GIF and PNG keep the size at fixed offsets, so one read is
 * enough; a JPEG is walked segment by segment until a frame header turns up. Each reader checks
 * the leading signature itself, so content that does not match the extension gives NotKnown. The
 * size is written only on the way to Known; with the other results the caller's values stay as
 * they were.
 */
#include "engine/ImageSize.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string_view>

namespace Engine {
namespace {

enum class ImageType { None, Bmp, Gif, Jpeg, Png };

// The extension after the last `.` of the last path component, "" without one.
std::string_view ExtensionOf(std::string_view path) {
    // A dot before the last separator belongs to a folder: in `C:\v1.2\photo` the dot is at 5 and
    // the separator at 7, so the result is empty. The colon counts too, for paths such as
    // `C:photo`.
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("\\:");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return std::string_view();
    return path.substr(dot + 1);
}

ImageType TypeOf(const LString& path) {
    const std::string_view extension = ExtensionOf(path.View());
    static const struct {
        const char* extension;
        ImageType type;
    } types[] = {{"BMP", ImageType::Bmp},
                 {"GIF", ImageType::Gif},
                 {"JPG", ImageType::Jpeg},
                 {"JPEG", ImageType::Jpeg},
                 {"PNG", ImageType::Png}};
    for (const auto& entry : types)
        if (EqualNoCase(extension, entry.extension))
            return entry.type;
    return ImageType::None;
}

// The bytes are widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
// as an int would reach the sign bit. FE FF FF FF gives -2.
int32_t Signed32Le(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

unsigned Unsigned16Le(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

unsigned Unsigned16Be(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

uint32_t Unsigned32Be(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Each reader gives Known or NotKnown, or Unreadable for a read error.
ImageSizeResult ReadBmp(platform::File& file, ImageSize& size) {
    unsigned char header[60];
    const long got = platform::ReadFull(file.Fd(), header, sizeof header);
    if (got < 0)
        return ImageSizeResult::Unreadable;
    if (got < static_cast<long>(sizeof header) || header[0] != 'B' || header[1] != 'M')
        return ImageSizeResult::NotKnown;
    size.width = Signed32Le(header + 18);
    // A top-down bitmap stores its height as a negative number.
    const long long height = Signed32Le(header + 22);
    // The height is held in 64 bits, so even -2147483648 can be negated without overflow.
    size.height = height < 0 ? -height : height;
    return ImageSizeResult::Known;
}

ImageSizeResult ReadGif(platform::File& file, ImageSize& size) {
    unsigned char header[10];
    const long got = platform::ReadFull(file.Fd(), header, sizeof header);
    if (got < 0)
        return ImageSizeResult::Unreadable;
    // The version after the three letters is not compared, so GIF87a and GIF89a are both accepted.
    if (got < static_cast<long>(sizeof header) || header[0] != 'G' || header[1] != 'I' ||
        header[2] != 'F')
        return ImageSizeResult::NotKnown;
    size.width = Unsigned16Le(header + 6);
    size.height = Unsigned16Le(header + 8);
    return ImageSizeResult::Known;
}

// C4, C8 and CC lie in the same range but do not start a frame in JPEG (C4 carries Huffman
// tables), so their bytes must not be taken for a size.
bool IsStartOfFrame(unsigned char marker) {
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

ImageSizeResult ReadJpeg(platform::File& file, ImageSize& size) {
    unsigned char bytes[5];
    long got = platform::ReadFull(file.Fd(), bytes, 2);
    if (got < 0)
        return ImageSizeResult::Unreadable;
    if (got < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return ImageSizeResult::NotKnown;
    // Offset of the next unread byte from the start of the file, which is what Seek is given. With
    // a first segment of length 16 it goes 2, 6, 20, and the next marker is read at 20. Each round
    // adds at least 4, so the walk cannot stay in one place.
    int64_t position = 2;
    for (;;) {
        got = platform::ReadFull(file.Fd(), bytes, 4);
        if (got < 0)
            return ImageSizeResult::Unreadable;
        if (got < 4 || bytes[0] != 0xFF)
            return ImageSizeResult::NotKnown;
        const unsigned marker = bytes[1];
        const unsigned length = Unsigned16Be(bytes + 2);
        position += 4;
        if (IsStartOfFrame(static_cast<unsigned char>(marker))) {
            got = platform::ReadFull(file.Fd(), bytes, 5);
            if (got < 0)
                return ImageSizeResult::Unreadable;
            if (got < 5)
                return ImageSizeResult::NotKnown;
            // The byte before these is the sample precision; a frame header gives the height
            // before the width.
            size.height = Unsigned16Be(bytes + 1);
            size.width = Unsigned16Be(bytes + 3);
            return ImageSizeResult::Known;
        }
        // The length counts its own two bytes; less would step backwards.
        if (length < 2)
            return ImageSizeResult::NotKnown;
        position += length - 2;
        if (!file.Seek(position))
            return ImageSizeResult::Unreadable;
    }
}

ImageSizeResult ReadPng(platform::File& file, ImageSize& size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24];
    const long got = platform::ReadFull(file.Fd(), header, sizeof header);
    if (got < 0)
        return ImageSizeResult::Unreadable;
    if (got < static_cast<long>(sizeof header))
        return ImageSizeResult::NotKnown;
    for (int i = 0; i < 8; ++i)
        if (header[i] != signature[i])
            return ImageSizeResult::NotKnown;
    // A chunk is 4 bytes of length, 4 of type, then its data. IHDR must come first, and its data
    // begins with width and height.
    const unsigned char* chunk = header + 8;
    if (chunk[4] != 'I' || chunk[5] != 'H' || chunk[6] != 'D' || chunk[7] != 'R')
        return ImageSizeResult::NotKnown;
    size.width = Unsigned32Be(chunk + 8);
    size.height = Unsigned32Be(chunk + 12);
    return ImageSizeResult::Known;
}

} // namespace

ImageSizeResult ReadImageSize(const LString& path, ImageSize& size) {
    const ImageType type = TypeOf(path);
    if (type == ImageType::None)
        return ImageSizeResult::NotKnown;
    platform::File file;
    if (!file.Open(path, platform::Creation::OpenExisting, platform::AccessRead,
                   platform::ShareRead))
        return ImageSizeResult::Unreadable;
    switch (type) {
    case ImageType::Bmp:
        return ReadBmp(file, size);
    case ImageType::Gif:
        return ReadGif(file, size);
    case ImageType::Jpeg:
        return ReadJpeg(file, size);
    case ImageType::Png:
        return ReadPng(file, size);
    case ImageType::None:
        break;
    }
    return ImageSizeResult::NotKnown;
}

} // namespace Engine
