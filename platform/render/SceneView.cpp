#include "platform/render/SceneView.h"

namespace platform {

DirectionalLight DirectionalLight::FromEuler(Vec3 eulerDegrees, float intensity, Color color) {
    DirectionalLight light;
    light.direction = Mat4::RotationEuler(eulerDegrees).TransformDirection({0, 0, 1});
    light.intensity = intensity;
    light.color = color;
    return light;
}

}  // namespace platform
