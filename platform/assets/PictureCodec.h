#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/base/Result.h"

namespace platform {

// PNG and JPEG in, PNG out, and resizing. Decoding checks the stored dimensions against a pixel
// budget before it allocates anything, so a tiny file that claims a huge picture is refused.
// Pictures from outside are read with libpng and libjpeg-turbo (see PictureReaders); stb, which
// says of itself that it is not meant for untrusted files, only writes and resizes our own.
class PictureCodec {
public:
    // 4096 x 4096: well above a phone photo picked from the gallery, a thumbnail or a screen.
    static constexpr std::uint64_t DefaultMaxPixels = 4096ull * 4096ull;

    // `channels` is 3 (RGB) or 4 (RGBA); the picture is converted to it whatever it stored.
    static Result<Picture> Decode(std::span<const std::uint8_t> bytes, int channels = 4,
                                  std::uint64_t maxPixels = DefaultMaxPixels);

    struct Size {
        int width = 0;
        int height = 0;
    };
    // The stored dimensions of a PNG or JPEG file, read from its header alone.
    static Result<Size> ReadSize(std::span<const std::uint8_t> bytes);

    // True when the bytes start like a PNG or a JPEG file.
    static bool LooksLikePicture(std::span<const std::uint8_t> bytes);

    static Result<std::vector<std::uint8_t>> EncodePng(const Picture& picture);

    // Filters in sRGB space (alpha, when present, is kept linear).
    static Result<Picture> Resize(const Picture& picture, int width, int height);
};

}  // namespace platform
