/*
 * Handles the click, the flight and the turn in one Update. A click that hits an object saves the
 * camera's position and starts the move; the following frames turn the camera until the timer
 * passes RotateTime, which drops the target and accepts clicks again.
 */
#include "training/CameraFocus.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "training/StaticToolManager.h"

namespace furnish {

using platform::Quaternion;
using platform::Vector3;

void CameraFocus::Update() {
    platform::Transform* self = transform();
    // Ignoring clicks during a flight keeps savePos from being overwritten with a point halfway
    // along.
    if (platform::Input::GetMouseButtonDown(0) && !isMoving) {
        if (platform::GameObject* hit =
                StaticToolManager::RaycastObj(platform::LayerMask::GetMask({"Player"}), 10000.0f)) {
            target = hit;
            savePos = self->position();
            if (platform::Transform* point = hit->transform()->Find("FocusPoint"))
                platform::DOMove(self, point->position(), FlightSeconds);
            isMoving = true;
        }
    }
    if (target) {
        const float dt = platform::Time::deltaTime();
        timer += dt;
        const Vector3 towards = target->transform()->position() - self->position();
        // Almost at the target there is no usable direction, so the rotation is kept. At 60 frames
        // a second dt * 8 is about 0.13, so a frame closes some 13% of the remaining angle.
        if (towards.sqrMagnitude() > 1e-10f)
            self->SetRotation(
                Quaternion::Slerp(self->rotation(), Quaternion::LookRotation(towards), dt * 8.0f));
        if (timer > RotateTime) {
            target = nullptr;
            timer = 0.0f;
            isMoving = false;
        }
    }
    if (platform::Input::GetKeyDown(platform::KeyCode::A)) {
        platform::DOMove(self, savePos, FlightSeconds);
        platform::DORotate(self, saveRotation, FlightSeconds);
    }
}

}  // namespace furnish
