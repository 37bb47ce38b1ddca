#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/XrCameraPose.h"

namespace platform {

// What the simulated sensors see in one frame: the camera's pose and view.
struct XrFrame {
    std::int64_t index = 0;
    double time = 0.0;
    float deltaTime = 0.0f;
    XrCameraPose pose;
    Quaternion rotation;
    float verticalFov = 60.0f;  // degrees
    float aspect = 9.0f / 16.0f;
    bool poseChanged = true;  // since the previous frame

    float TanHalfHeight() const { return std::tan(verticalFov * 0.5f * 0.017453292f); }
    float TanHalfWidth() const { return TanHalfHeight() * aspect; }
    // The unit direction through a view point: x and y from -1 (left, bottom) to 1 (right, top).
    Vector3 ViewDirection(float x, float y) const {
        return (rotation * Vector3{x * TanHalfWidth(), y * TanHalfHeight(), 1.0f}).normalized();
    }
    // A world point in the camera's frame (+Z ahead, +X right, +Y up).
    Vector3 ToCamera(Vector3 world) const { return Quaternion::Inverse(rotation) * (world - pose.position); }
    // Whether a world point is ahead and inside the central `fraction` of the view.
    bool InView(Vector3 world, float fraction = 1.0f) const {
        Vector3 c = ToCamera(world);
        if (c.z <= 0.05f) return false;
        return std::fabs(c.x / c.z) <= TanHalfWidth() * fraction &&
               std::fabs(c.y / c.z) <= TanHalfHeight() * fraction;
    }
};

}  // namespace platform
