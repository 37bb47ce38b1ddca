#pragma once

#include <array>
#include <string>

#include "platform/assets/Picture.h"

namespace platform::test {

using Rgb = std::array<int, 3>;

// The pixel at (x, y) of an RGB picture, y from the top.
inline Rgb PixelAt(const Picture& picture, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                           static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(picture.channels);
    return {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]};
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 2) {
    for (int c = 0; c < 3; ++c)
        if (a[c] - b[c] > tolerance || b[c] - a[c] > tolerance) return false;
    return true;
}

inline std::string ToString(const Rgb& rgb) {
    return std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
}

}  // namespace platform::test
