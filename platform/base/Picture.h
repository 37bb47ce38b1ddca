#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A decoded picture: rows top to bottom, 8 bits per channel, `channels` interleaved (3 = RGB,
// 4 = RGBA). Decoders, the renderer's textures and screen capture all speak this type.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<std::uint8_t> pixels;  // width * height * channels bytes

    bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

}  // namespace platform
