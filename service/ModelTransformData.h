#pragma once

#include "platform/engine/Vector3.h"

namespace furnish {

// Where one placed copy of a model stands: world position and world rotation angles (degrees),
// as a design plan stores them.
struct ModelTransformData {
    platform::Vector3 Pos;
    platform::Vector3 Rotation;
};

}  // namespace furnish
