#pragma once

#include "platform/engine/Vector2.h"

namespace platform {

class InputState;
class XrSession;

// Walks and looks around the room with the desktop's keys and mouse:
//   W / S or Up / Down      forward / back along the floor
//   A / D                   step left / right
//   Q / E                   lower / raise the camera
//   Left / Right            turn
//   right mouse button held and moved: look around
//   Shift                   three times as fast
//   L                       the room's lamps a step darker: 1, 0.5, 0.2, 0.05, then 1 again
// The camera stays inside the room, at least `wallMargin` from the walls and between
// minHeight above the floor and the same margin below the ceiling. Call Update once a frame
// with that frame's input (an Input-phase system added before the session is the natural place).
class XrCameraControls {
public:
    float walkSpeed = 1.2f;   // metres a second
    float climbSpeed = 0.8f;  // metres a second
    float turnSpeed = 90.0f;  // degrees a second
    float mouseDegreesPerPixel = 0.2f;
    float fastFactor = 3.0f;
    float wallMargin = 0.15f;
    float minHeight = 0.2f;
    int lookButton = 1;  // the right mouse button

    // The light levels L steps through (XrSession::SetLightLevel): the last is too dark to track.
    static constexpr float LightSteps[] = {1.0f, 0.5f, 0.2f, 0.05f};

    void Update(XrSession& session, const InputState& input, float deltaTime);

private:
    Vector2 lastMouse_;
    bool looking_ = false;
};

}  // namespace platform
