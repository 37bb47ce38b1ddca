#pragma once

#include "platform/engine/Vector3.h"

namespace platform {

// A half-line in world space, as cameras give them for touch picking and ray casts take them.
struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(direction.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
