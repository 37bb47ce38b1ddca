#pragma once

#include <array>
#include <string>

#include "platform/base/Picture.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"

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

// An interface canvas with one plain rectangle: the whole canvas, or its top `share`.
inline GameObject* PaintCanvas(Color color, float share = 1.0f) {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    GameObject* fill = GameObject::Create("Fill", root->transform());
    fill->AddComponent<RectTransform>()->Place({0, 0}, {0, 1280 * (1 - share)}, {720, 1280 * share});
    fill->AddComponent<Image>()->color = color;
    return root;
}

}  // namespace platform::test
