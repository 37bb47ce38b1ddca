#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/render/SceneView.h"

namespace platform {

// The one light furniture is seen in, in the catalogue's pictures and in the room: neutral
// white, an even fill and a key light from above the viewer's left shoulder. The two add up to
// 1 on a surface turned to the key light, and stay close to 1 on any surface that faces the
// viewer, so a piece shows the colour its model file (and its catalogue entry) gives it, seen
// from wherever the viewer stands.
struct NeutralLighting {
    static constexpr float AmbientIntensity = 0.68f;
    static constexpr float KeyIntensity = 0.32f;  // the default brightness of the key light
    static constexpr float KeyElevation = 30.0f;  // degrees above the horizon
    static constexpr float KeyYawOffset = 25.0f;  // degrees from the view's direction, from the left

    // The key light's rotation for a camera looking along `cameraYaw` (degrees about the vertical).
    static Vector3 KeyEuler(float cameraYaw);
    // A view lit this way for its camera.
    static void Apply(SceneView& view);
};

// Keeps its object's rotation at the neutral key light's for the main camera, every frame, so a
// directional Light on the object lights what the camera sees from over its shoulder.
class KeyLightFollowsCamera final : public Component {
public:
    void LateUpdate() override;
};

}  // namespace platform
