#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform {

// Where the simulated phone is and where it looks. Yaw turns about the vertical (0 looks along
// +Z, 90 along +X); pitch tilts about the camera's right axis, positive looking down, as the
// engine's rotation about X does. The camera never rolls.
struct XrCameraPose {
    Vector3 position{0.0f, 1.5f, 0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;

    Quaternion rotation() const { return Quaternion::Euler(pitch, yaw, 0.0f); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    bool operator==(const XrCameraPose&) const = default;
};

}  // namespace platform
