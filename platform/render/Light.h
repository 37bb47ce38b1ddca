#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform {

enum class LightType {
    Directional,  // shines along its object's forward (+Z) from infinitely far
    Ambient,      // lights every surface evenly, whatever its facing
};

// A light of the scene. The renderer takes one directional light (the strongest enabled one)
// and the sum of the ambient ones; with no ambient light the scene keeps a soft default
// (white at 0.4), with no directional light there is none.
class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
};

}  // namespace platform
