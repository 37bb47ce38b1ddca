#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"

namespace furnish {

// The equipment viewer's model: its root (turned and scaled), the camera that shows it (whose
// field of view is the zoom) and its parts, in the order of the viewer's part buttons.
class CognizeObj : public platform::Component {
public:
    platform::Ref<platform::GameObject> EquOBj;
    platform::Ref<platform::Camera> ObjCamera;
    std::vector<platform::Ref<platform::GameObject>> Equs;
    float RotateSpeed = 20.0f;  // degrees a second

    static constexpr float MinFieldOfView = 18.0f;
    static constexpr float MaxFieldOfView = 85.0f;
    static constexpr float ZoomSpeed = 3.5f;  // degrees a second

    // Every part with its own materials and no highlight; the root at scale 2, unturned.
    void Recover();
    // Each run once a frame while its button is held; the zoom stops at the first frame past
    // its bound.
    void Magnify();
    void Shrink();
    void Left();
    void Right();

private:
    void Turn(float degrees);
};

}  // namespace furnish
