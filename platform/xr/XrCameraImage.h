#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/xr/XrCameraPose.h"

namespace platform {

// One picture from the phone's camera as the trackers get it: grey levels, rows top to bottom,
// with the pose the camera had when it was taken and the pinhole model that maps camera space
// (+X right, +Y up, +Z ahead) to its pixels.
struct XrCameraImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // width * height bytes
    std::int64_t frameIndex = -1;    // the tracked frame whose pose it was taken from
    double time = 0.0;
    XrCameraPose pose;
    float verticalFov = 60.0f;  // degrees

    bool Empty() const { return width <= 0 || height <= 0 || grey.empty(); }
    // Focal length in pixels (square pixels) and the principal point, pixel centres at
    // whole coordinates from the top-left.
    float FocalPixels() const;
    float CenterX() const { return static_cast<float>(width) * 0.5f - 0.5f; }
    float CenterY() const { return static_cast<float>(height) * 0.5f - 0.5f; }
    // Where a point in camera space lands, in pixels; false behind the camera.
    bool Project(Vector3 cameraPoint, float& x, float& y) const;
};

}  // namespace platform
