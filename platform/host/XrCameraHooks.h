#pragma once

#include "platform/host/AutomationCameraHooks.h"

namespace platform {

class XrSession;

// The automation driver's `camera` commands moving the simulated phone of an AR session, and
// `room light` dimming its room. The session must outlive the hooks.
class XrCameraHooks : public AutomationCameraHooks {
public:
    explicit XrCameraHooks(XrSession& session) : session_(session) {}

    bool SetPose(float x, float y, float z, float yawDegrees, float pitchDegrees,
                 std::string& error) override;
    bool LookAt(float x, float y, float z, std::string& error) override;
    bool Turn(float yawDegrees, float pitchDegrees, std::string& error) override;
    bool SetLightLevel(float level, std::string& error) override;

private:
    XrSession& session_;
};

}  // namespace platform
