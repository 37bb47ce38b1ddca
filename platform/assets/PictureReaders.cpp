/*
 * Wraps libpng's simplified API and the TurboJPEG API behind one size function and one pixel
 * function per format. Each call parses the header from the start and owns its decoder state
 * through a scoped object, so early failure returns release it too. The pixel functions allocate
 * whatever the header declares, which is why the budget must be checked between the two calls.
 */
#include "platform/assets/PictureReaders.h"

#include <png.h>
#include <turbojpeg.h>

#include <memory>
#include <string>

namespace platform::picture_readers {
namespace {

// libpng requires the structure zeroed and its version set before a read begins. The destructor
// frees what the read still holds, also when it stopped halfway.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    std::string Message() const { return image.message[0] ? image.message : "unknown error"; }
};

struct TjFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

std::string TjMessage(void* handle) {
    const char* text = tjGetErrorStr2(handle);
    return text && *text ? text : "unknown error";
}

}  // namespace

Result<PictureSize> PngSize(std::span<const std::uint8_t> bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Failure{"unreadable header (" + png.Message() + ")"};
    return PictureSize{int(png.image.width), int(png.image.height)};
}

Result<Picture> PngPixels(std::span<const std::uint8_t> bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Failure{"unreadable header (" + png.Message() + ")"};
    // The format must be set between begin and finish: libpng converts grey, palette or 16-bit
    // input to it, and PNG_IMAGE_SIZE below depends on it. A 10 x 5 picture then needs 200 bytes.
    png.image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = int(png.image.width);
    picture.height = int(png.image.height);
    picture.channels = 4;
    picture.pixels.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, picture.pixels.data(), 0, nullptr))
        return Failure{png.Message()};
    return picture;
}

Result<PictureSize> JpegSize(std::span<const std::uint8_t> bytes) {
    TjHandle handle(tjInitDecompress());
    if (!handle) return Failure{"the JPEG decoder could not start"};
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                            &height, &subsampling, &colourspace) != 0)
        return Failure{"unreadable header (" + TjMessage(handle.get()) + ")"};
    return PictureSize{width, height};
}

Result<Picture> JpegPixels(std::span<const std::uint8_t> bytes, int channels) {
    TjHandle handle(tjInitDecompress());
    if (!handle) return Failure{"the JPEG decoder could not start"};
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(handle.get(), bytes.data(), size, &width, &height, &subsampling, &colourspace) !=
        0)
        return Failure{"unreadable header (" + TjMessage(handle.get()) + ")"};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    // Pitch 0 means rows of width times the pixel size, matching the buffer. Any count other than
    // 4 is decoded as RGB, so `channels` must be 3 or 4 for the two to agree.
    if (tjDecompress2(handle.get(), bytes.data(), size, picture.pixels.data(), width, 0, height,
                      channels == 4 ? TJPF_RGBA : TJPF_RGB, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Failure{TjMessage(handle.get())};
    return picture;
}

}  // namespace platform::picture_readers
