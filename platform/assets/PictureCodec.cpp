/*
 * Turns PNG and JPEG bytes into Picture pixels, writes pictures back as PNG and resizes them.
 * Decode goes from the signature test to ReadSize, which screens the bytes and parses the header,
 * then to the pixel budget, and only then to the reader that allocates and fills the pixels.
 * EncodePng and Resize start from a Picture already in memory and check its layout first, because
 * stb is handed bare pointers and sizes. No state is kept between calls, and refusals come back as
 * Failure values.
 */
#include "platform/assets/PictureCodec.h"

#include "platform/assets/PictureReaders.h"
#include "platform/assets/PictureScreen.h"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace platform {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// The product is taken in 64 bits, where even two INT_MAX sides times 4 channels still fit.
// Capping it at INT_MAX also keeps width * channels, the row stride EncodePng passes, inside an
// int.
bool ValidLayout(const Picture& p) {
    if (p.width <= 0 || p.height <= 0 || p.channels < 1 || p.channels > 4) return false;
    const std::uint64_t need = std::uint64_t(p.width) * std::uint64_t(p.height) * std::uint64_t(p.channels);
    return p.pixels.size() == need && need <= std::uint64_t(INT_MAX);
}

}  // namespace

bool PictureCodec::LooksLikePicture(std::span<const std::uint8_t> bytes) {
    return IsPng(bytes) || IsJpeg(bytes);
}

Result<PictureCodec::Size> PictureCodec::ReadSize(std::span<const std::uint8_t> bytes) {
    if (!IsPng(bytes) && !IsJpeg(bytes)) return Failure{"picture decode: not a PNG or JPEG file"};
    // Screening has to come before the readers, as they hand the bytes to the decoding libraries.
    // Decode gets the same protection by calling ReadSize first.
    if (Status screened = ScreenPicture(bytes); !screened) return Failure{screened.Error()};
    auto size = IsPng(bytes) ? picture_readers::PngSize(bytes) : picture_readers::JpegSize(bytes);
    if (!size) return Failure{"picture decode: " + size.Error()};
    if (size->width <= 0 || size->height <= 0) return Failure{"picture decode: empty picture"};
    return Size{size->width, size->height};
}

Result<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes, int channels,
                                     std::uint64_t maxPixels) {
    if (channels != 3 && channels != 4) return Failure{"picture decode: channels must be 3 or 4"};
    if (bytes.empty()) return Failure{"picture decode: no data"};
    // Only the two formats the app exchanges.
    if (!IsPng(bytes) && !IsJpeg(bytes)) return Failure{"picture decode: not a PNG or JPEG file"};
    if (bytes.size() > std::size_t(INT_MAX)) return Failure{"picture decode: file larger than 2 GB"};
    const auto overBudget = [&](std::uint64_t width, std::uint64_t height) {
        return Failure{"picture decode: " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels exceeds the budget of " + std::to_string(maxPixels) + " pixels"};
    };

    Result<Size> size = ReadSize(bytes);
    if (!size) {
        // A header the decoder will not read may still claim a huge picture; say so plainly.
        if (IsPng(bytes) && bytes.size() >= 24) {
            // PNG stores numbers high byte first. The width follows the 8-byte signature, a 4-byte
            // length and a 4-byte chunk type, so it sits at 16 and the height at 20, hence the 24
            // bytes required. Bytes 00 01 00 00 in both give 65536 x 65536, far over the default
            // 16777216.
            const auto big = [&](std::size_t at) {
                return std::uint64_t(bytes[at]) << 24 | std::uint64_t(bytes[at + 1]) << 16 |
                       std::uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
            };
            if (big(16) * big(20) > maxPixels) return overBudget(big(16), big(20));
        }
        return Failure{size.Error()};
    }
    // Equality passes: 4096 x 4096 is exactly the default budget. The readers allocate from the
    // header's dimensions, so this must stay ahead of them.
    if (std::uint64_t(size->width) * std::uint64_t(size->height) > maxPixels)
        return overBudget(std::uint64_t(size->width), std::uint64_t(size->height));

    Result<Picture> decoded =
        IsPng(bytes) ? picture_readers::PngPixels(bytes) : picture_readers::JpegPixels(bytes, channels);
    if (!decoded) return Failure{"picture decode: " + decoded.Error()};
    Picture picture = std::move(decoded).Value();
    // The reader parses the header afresh, so the size that passed the budget is compared with the
    // one actually decoded.
    if (picture.width != size->width || picture.height != size->height)
        return Failure{"picture decode: dimensions changed while decoding"};
    // Only PNG gets here, since its reader always returns four channels while the JPEG reader
    // already produced the requested count.
    if (picture.channels == 4 && channels == 3) {  // the alpha channel dropped, the colour kept
        std::size_t to = 0;
        // Packing in place works because the write position never overtakes the read position: the
        // second pixel is read from 4..6 and written to 3..5. A 2 x 1 picture shrinks from 8 bytes
        // to 6.
        for (std::size_t from = 0; from < picture.pixels.size(); from += 4) {
            picture.pixels[to++] = picture.pixels[from];
            picture.pixels[to++] = picture.pixels[from + 1];
            picture.pixels[to++] = picture.pixels[from + 2];
        }
        picture.pixels.resize(to);
        picture.channels = 3;
    }
    return picture;
}

Result<std::vector<std::uint8_t>> PictureCodec::EncodePng(const Picture& picture) {
    if (!ValidLayout(picture)) return Failure{"PNG encode: picture size and pixel data do not agree"};
    std::vector<std::uint8_t> out;
    // stb may deliver the file in several chunks, so each is appended. The lambda captures
    // nothing, as it must convert to a plain function pointer; the vector travels through the
    // context argument.
    auto sink = [](void* context, void* chunk, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(chunk);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    const int ok = stbi_write_png_to_func(sink, &out, picture.width, picture.height, picture.channels,
                                          picture.pixels.data(), picture.width * picture.channels);
    if (!ok || out.empty()) return Failure{"PNG encode: the encoder failed"};
    return out;
}

Result<Picture> PictureCodec::Resize(const Picture& picture, int width, int height) {
    if (!ValidLayout(picture)) return Failure{"picture resize: picture size and pixel data do not agree"};
    if (width <= 0 || height <= 0) return Failure{"picture resize: target size must be positive"};
    const std::uint64_t need = std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(picture.channels);
    if (need > std::uint64_t(INT_MAX)) return Failure{"picture resize: target larger than 2 GB"};

    Picture out;
    out.width = width;
    out.height = height;
    out.channels = picture.channels;
    out.pixels.resize(need);
    // Index of the alpha channel: 3 for RGBA, 1 for grey with alpha, none for one or three
    // channels.
    const int alpha = picture.channels == 4 ? 3 : (picture.channels == 2 ? 1 : STBIR_ALPHA_CHANNEL_NONE);
    // The zero strides mean tightly packed rows, which ValidLayout established for the source and
    // the resize above for the target.
    const int ok = stbir_resize_uint8_srgb(picture.pixels.data(), picture.width, picture.height, 0,
                                           out.pixels.data(), width, height, 0, picture.channels, alpha, 0);
    if (!ok) return Failure{"picture resize: the resampler failed"};
    return out;
}

}  // namespace platform
