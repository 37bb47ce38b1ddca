#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/Picture.h"

namespace platform {
class Font;
}

namespace furnish::tools {

// The seller's printed catalogue card for one model, to be recognised by the AR camera: a
// patterned band (made from `seed`, different on every card, rich in corners), the model's
// thumbnail and its name, on a white card with a dark border. RGB, kWidth x
// kHeight pixels for a card printed kWidthMetres x kHeightMetres (A4 portrait at 2 px a mm).
class PrintedCard {
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 594;
    static constexpr float kWidthMetres = 0.21f;
    static constexpr float kHeightMetres = 0.297f;

    static platform::Picture Make(const platform::Picture& thumbnail, std::string_view name,
                                  std::uint32_t seed, platform::Font& font);
};

}  // namespace furnish::tools
