#pragma once

#include <algorithm>

#include "platform/engine/Component.h"

namespace platform {

// A full-screen blur on its camera's view: the scene behind a window pushed out of focus. The
// component's enabled flag is the on/off switch; spread runs from 0 (sharp) to 1 (sigma 18 px
// at 1280 tall). The interface drawn after the camera stays sharp.
class BlurEffect final : public Component {
public:
    float spread = 0.0f;

    float clampedSpread() const { return std::clamp(spread, 0.0f, 1.0f); }
};

}  // namespace platform
