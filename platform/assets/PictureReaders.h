#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Picture.h"
#include "platform/base/Result.h"

namespace platform::picture_readers {

// The decoders behind PictureCodec, for files from outside: libpng for PNG, libjpeg-turbo for
// JPEG, both maintained and fuzzed for untrusted input. Callers check the format and the pixel
// budget (between reading the size and decoding).

struct PictureSize {
    int width = 0;
    int height = 0;
};

Result<PictureSize> PngSize(std::span<const std::uint8_t> bytes);
// Always four channels (RGBA, 8 bits each), top row first.
Result<Picture> PngPixels(std::span<const std::uint8_t> bytes);

Result<PictureSize> JpegSize(std::span<const std::uint8_t> bytes);
// `channels` 3 (RGB) or 4 (RGBA, opaque), top row first. Corrupt data is an error, not a partial
// picture, and so is a progressive file of an unreasonable number of scans.
Result<Picture> JpegPixels(std::span<const std::uint8_t> bytes, int channels);

}  // namespace platform::picture_readers
