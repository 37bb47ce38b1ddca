#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace platform {

class ARPlane;

// Where a ray met a detected plane (inside its boundary).
struct ARRaycastHit {
    Vector3 point;
    float distance = 0.0f;
    Ref<ARPlane> plane;
};

}  // namespace platform
