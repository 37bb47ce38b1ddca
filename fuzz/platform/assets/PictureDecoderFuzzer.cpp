#include <cstddef>
#include <cstdint>

#include "platform/assets/PictureCodec.h"

// A downloaded picture's bytes, decoded as the app decodes thumbnails and avatars; a picture
// that decodes is encoded again, as a screenshot would be. The pixel budget is 512 x 512 rather
// than the app's 4096 x 4096: a few hundred bytes can describe a picture of millions of pixels,
// which would slow the search down while the decoding code is the same at any size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t MaxPixels = 512 * 512;
    auto picture = platform::PictureCodec::Decode({data, size}, (size & 1) ? 3 : 4, MaxPixels);
    if (picture && picture->width * picture->height <= int(MaxPixels))
        (void)platform::PictureCodec::EncodePng(picture.Value());
    return 0;
}
