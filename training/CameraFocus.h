#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace platform {
class GameObject;
}

namespace furnish {

// Flies the camera to an object clicked on the layer "Player" (to the object's child
// "FocusPoint") and turns it towards the object over RotateTime; the A key flies back to where
// the camera was before the last flight.
class CameraFocus : public platform::Component {
public:
    static constexpr float FlightSeconds = 1.0f;

    float RotateTime = 1.0f;
    platform::Ref<platform::GameObject> target;
    bool isMoving = false;
    platform::Vector3 savePos;
    platform::Vector3 saveRotation;
    float timer = 0.0f;

    void Update() override;
};

}  // namespace furnish
