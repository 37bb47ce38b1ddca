/*
 * Projects camera-space points to pixels through a pinhole whose focal length follows from the
 * picture's height and vertical field of view.
 */
#include "platform/xr/XrCameraImage.h"

#include <cmath>

namespace platform {

float XrCameraImage::FocalPixels() const {
    // Height 640 at 60 degrees gives 320 / 0.577, about 554 pixels.
    return static_cast<float>(height) * 0.5f / std::tan(verticalFov * 0.5f * 0.017453292f);
}

bool XrCameraImage::Project(Vector3 cameraPoint, float& x, float& y) const {
    if (cameraPoint.z <= 1e-4f) return false;
    float f = FocalPixels();
    x = CenterX() + f * cameraPoint.x / cameraPoint.z;
    // Rows count downwards while camera Y points up, hence the minus.
    y = CenterY() - f * cameraPoint.y / cameraPoint.z;
    return true;
}

}  // namespace platform
