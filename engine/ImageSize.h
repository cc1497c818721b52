#pragma once

#include "base/LString.h"

// The size of an image file read from its header, for the types BMP, GIF,
// JPEG (.jpg, .jpeg) and PNG chosen by the file's extension.
namespace Engine {

enum class ImageSizeResult {
    Known,      // width and height read
    NotKnown,   // not one of the types, or the header is not valid
    Unreadable, // the file cannot be opened or read; the last error tells why
};

struct ImageSize {
    long long width = 0;
    long long height = 0;
};

// `path` is opened for reading (shared) only when its extension names one
// of the types. However short or damaged the file, the result is one of the
// three.
ImageSizeResult ReadImageSize(const LString& path, ImageSize& size);

} // namespace Engine
