#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class Transform;
}

namespace furnish {

// Pans a node (the orbit camera's target) with the middle mouse button: the scene follows the
// mouse, so the node moves against it, along world up and the camera's right axis.
class CameraMove : public platform::Component {
public:
    float viewSpeed = 0.05f;
    float minFov = 0.2f;  // not read
    float maxFov = 0.4f;  // not read
    platform::Ref<platform::Transform> Target;
    float fov = 0.0f;  // the camera's orthographic size when it started
    bool Ready = true;

    void Start() override;
    void LateUpdate() override;
};

}  // namespace furnish
