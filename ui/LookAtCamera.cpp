#include "ui/LookAtCamera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "ui/MainCamera.h"

namespace furnish {

void LookAtCamera::Update() {
    if (platform::GameObject* camera = MainCameraObject())
        transform()->LookAt(camera->transform()->position());
}

}  // namespace furnish
