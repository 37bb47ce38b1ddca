#include "platform/host/XrCameraHooks.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/xr/XrSession.h"

namespace platform {

namespace {

bool AllFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

bool XrCameraHooks::SetPose(float x, float y, float z, float yawDegrees, float pitchDegrees,
                            std::string& error) {
    if (!AllFinite({x, y, z, yawDegrees, pitchDegrees})) {
        error = "the pose needs finite numbers";
        return false;
    }
    session_.SetCameraPose({x, y, z}, yawDegrees, pitchDegrees);
    return true;
}

bool XrCameraHooks::LookAt(float x, float y, float z, std::string& error) {
    if (!AllFinite({x, y, z})) {
        error = "the point needs finite numbers";
        return false;
    }
    const Vector3 point{x, y, z};
    if ((point - session_.cameraPose().position).sqrMagnitude() < 1e-12f) {
        error = "the point is where the camera stands";
        return false;
    }
    session_.LookAt(point);
    return true;
}

}  // namespace platform
