#include <cstddef>
#include <cstdint>

#include "platform/assets/PictureCodec.h"

// A downloaded picture's bytes, decoded as the app decodes thumbnails and avatars; a picture
// that decodes is encoded again, as a screenshot would be.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto picture = platform::PictureCodec::Decode({data, size}, (size & 1) ? 3 : 4);
    if (picture && picture->width * picture->height <= (1 << 16))
        (void)platform::PictureCodec::EncodePng(picture.Value());
    return 0;
}
