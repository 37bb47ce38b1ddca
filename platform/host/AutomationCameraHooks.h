#pragma once

#include <string>

namespace platform {

// What the automation driver needs from the simulated AR camera and the room it looks at.
class AutomationCameraHooks {
public:
    virtual ~AutomationCameraHooks() = default;
    // Position in metres; yaw and pitch in degrees.
    virtual bool SetPose(float x, float y, float z, float yawDegrees, float pitchDegrees,
                         std::string& error) = 0;
    virtual bool LookAt(float x, float y, float z, std::string& error) = 0;
    // Turns the camera where it stands by these angles (degrees; pitch positive looks down).
    virtual bool Turn(float yawDegrees, float pitchDegrees, std::string& error) {
        (void)yawDegrees, (void)pitchDegrees;
        error = "this camera cannot turn";
        return false;
    }
    // Dims or brightens the room's light: 1 as the room has it, 0 dark.
    virtual bool SetLightLevel(float level, std::string& error) {
        (void)level;
        error = "this room's light cannot be changed";
        return false;
    }
};

}  // namespace platform
