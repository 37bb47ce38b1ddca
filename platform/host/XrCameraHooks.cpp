/*
 * Checks the numbers of camera and light commands before passing them to the session, which holds
 * all the state. A refused command returns false with a reason and leaves the session untouched.
 */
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
    // No distance means no direction to look in. The limit is on the squared length, so it stands
    // for 1e-6: a point 1e-7 away along one axis gives 1e-14 and is refused.
    if ((point - session_.cameraPose().position).sqrMagnitude() < 1e-12f) {
        error = "the point is where the camera stands";
        return false;
    }
    session_.LookAt(point);
    return true;
}

bool XrCameraHooks::Turn(float yawDegrees, float pitchDegrees, std::string& error) {
    if (!AllFinite({yawDegrees, pitchDegrees})) {
        error = "the angles need finite numbers";
        return false;
    }
    const XrCameraPose& pose = session_.cameraPose();
    // Angles add to the current ones: a yaw of 30 turned by 15 goes on as 45.
    session_.SetCameraPose(pose.position, pose.yaw + yawDegrees, pose.pitch + pitchDegrees);
    return true;
}

bool XrCameraHooks::SetLightLevel(float level, std::string& error) {
    // NaN compares false with both bounds, so only the finite check stops it; 0 and 4 themselves
    // pass.
    if (!std::isfinite(level) || level < 0.0f || level > 4.0f) {
        error = "the light level is a number from 0 (dark) to 4 (1 is the room's own light)";
        return false;
    }
    session_.SetLightLevel(level);
    return true;
}

}  // namespace platform
