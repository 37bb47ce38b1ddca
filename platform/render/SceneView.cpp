/*
 * Builds a directional light whose travel direction is the forward axis rotated by Euler angles
 * given in degrees.
 */
#include "platform/render/SceneView.h"

namespace platform {

DirectionalLight DirectionalLight::FromEuler(Vector3 eulerDegrees, float intensity, Color color) {
    DirectionalLight light;
    light.direction = Quaternion::Euler(eulerDegrees) * Vector3::forward();
    light.intensity = intensity;
    light.color = color;
    return light;
}

}  // namespace platform
