/*
 * Applies one frame of keyboard and mouse input to the session's camera. Update reads the pose,
 * turns it, moves it along the new heading, holds it inside the room and writes it back once. The
 * mouse position and whether the look button was down carry over between calls, so it must see
 * each frame. Turning and walking scale with deltaTime; mouse look follows pixels moved.
 */
#include "platform/xr/XrCameraControls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/InputState.h"
#include "platform/xr/XrSession.h"

namespace platform {

void XrCameraControls::Update(XrSession& session, const InputState& input, float deltaTime) {
    XrCameraPose pose = session.cameraPose();
    float fast = (input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift)) ? fastFactor : 1.0f;
    auto axis = [&](KeyCode plus, KeyCode minus) {
        return (input.GetKey(plus) ? 1.0f : 0.0f) - (input.GetKey(minus) ? 1.0f : 0.0f);
    };
    // Clamped so that holding W and Up together is no faster than either alone.
    float forward =
        std::clamp(axis(KeyCode::W, KeyCode::S) + axis(KeyCode::UpArrow, KeyCode::DownArrow), -1.0f, 1.0f);
    float strafe = axis(KeyCode::D, KeyCode::A);
    float climb = axis(KeyCode::E, KeyCode::Q);
    float turn = axis(KeyCode::RightArrow, KeyCode::LeftArrow);

    pose.yaw += turn * turnSpeed * fast * deltaTime;
    Vector3 mouse = input.mousePosition();
    Vector2 here{mouse.x, mouse.y};
    if (input.GetMouseButton(lookButton)) {
        // The first frame with the button down only records the position, so movement up to the
        // press does not swing the view.
        if (looking_) {
            pose.yaw += (here.x - lastMouse_.x) * mouseDegreesPerPixel;
            // Screen y grows upwards; moving the mouse up looks up, which is a smaller pitch.
            pose.pitch -= (here.y - lastMouse_.y) * mouseDegreesPerPixel;
        }
        looking_ = true;
    } else {
        looking_ = false;
    }
    lastMouse_ = here;

    // Degrees to radians. Yaw 0 faces +Z and yaw 90 faces +X; pitch is left out so that looking
    // down does not slow walking.
    float yaw = pose.yaw * 0.017453292f;
    Vector3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
    Vector3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
    Vector3 move = ahead * forward + right * strafe;
    // W with D would give a length of 1.41; shorter moves are left as they are.
    if (move.sqrMagnitude() > 1.0f) move = move.normalized();
    pose.position += move * (walkSpeed * fast * deltaTime);
    pose.position.y += climb * climbSpeed * fast * deltaTime;

    const RoomGeometry& g = session.geometry();
    // In a room narrower than both margins lo exceeds hi, which std::clamp does not allow, so the
    // camera takes the middle.
    auto keep = [](float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; };
    pose.position.x = keep(pose.position.x, g.minX() + wallMargin, g.maxX() - wallMargin);
    pose.position.z = keep(pose.position.z, g.minZ() + wallMargin, g.maxZ() - wallMargin);
    pose.position.y = keep(pose.position.y, g.floorHeight() + minHeight, g.ceilingHeight() - wallMargin);
    session.SetCameraPose(pose.position, pose.yaw, pose.pitch);

    if (input.GetKeyDown(KeyCode::L)) {
        // The next step below the current level; from the darkest, back to the room's own light.
        float next = LightSteps[0];
        // Needs LightSteps in falling order. From 0.5 the first step below 0.4999 is 0.2; from
        // 0.05 none is lower and next stays 1. The small margin stops a rounded level from
        // choosing its own step again.
        for (float step : LightSteps) {
            if (step < session.lightLevel() - 1e-4f) {
                next = step;
                break;
            }
        }
        session.SetLightLevel(next);
    }
}

}  // namespace platform
