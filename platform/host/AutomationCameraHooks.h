#pragma once

#include <string>

namespace platform {

// What the automation driver needs from the simulated AR camera.
class AutomationCameraHooks {
public:
    virtual ~AutomationCameraHooks() = default;
    // Position in metres; yaw and pitch in degrees.
    virtual bool SetPose(float x, float y, float z, float yawDegrees, float pitchDegrees,
                         std::string& error) = 0;
    virtual bool LookAt(float x, float y, float z, std::string& error) = 0;
};

}  // namespace platform
