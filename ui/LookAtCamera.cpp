/*
 * Turns the object each frame; without a main camera it keeps its last rotation.
 */
#include "ui/LookAtCamera.h"

#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace furnish {

void LookAtCamera::Update() {
    if (platform::Camera* camera = platform::Camera::main())
        transform()->LookAt(camera->transform()->position());
}

}  // namespace furnish
