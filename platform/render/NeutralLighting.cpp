#include "platform/render/NeutralLighting.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/render/Camera.h"

namespace platform {

Vector3 NeutralLighting::KeyEuler(float cameraYaw) {
    // Shining the way the camera looks, from its left: turned right of the view.
    return {KeyElevation, cameraYaw + KeyYawOffset, 0.0f};
}

void NeutralLighting::Apply(SceneView& view) {
    view.light = DirectionalLight::FromEuler(KeyEuler(view.camera.eulerDegrees.y), KeyIntensity);
    view.ambientColor = {1, 1, 1, 1};
    view.ambientIntensity = AmbientIntensity;
}

void KeyLightFollowsCamera::LateUpdate() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    Vector3 forward = camera->transform()->forward();
    // Looking straight down, the camera's up shows which way it faces.
    if (std::fabs(forward.x) + std::fabs(forward.z) < 1e-4f) forward = camera->transform()->up();
    const float yaw = std::atan2(forward.x, forward.z) * 57.2957795f;
    transform()->SetRotation(Quaternion::Euler(NeutralLighting::KeyEuler(yaw)));
}

}  // namespace platform
