#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Light.h"
#include "platform/xr/ARLightEstimator.h"

namespace furnish {

// Lights the placed pieces with the room's light as the AR framework estimates it each frame:
// the main light's direction, colour and intensity, and the fill's colour and strength. The
// estimate of the bright studio gives the neutral light the catalogue's pictures are made in;
// a dimmer room gives less. `Brightness` (the toolbar's slider, 1 = as estimated) scales both.
// Without an estimate, or with the customer's switch (FeatureSwitches::LightEstimation) off, the
// light is the neutral one (turned over the camera's shoulder by the light's KeyLightFollowsCamera).
class EstimatedLighting : public platform::Component {
public:
    // The estimate that maps to the neutral light (the studio's).
    static constexpr float ReferenceMain = 0.9f;
    static constexpr float ReferenceAmbient = 0.5f;

    platform::Ref<platform::Light> MainLight;
    platform::Ref<platform::Light> AmbientLight;
    platform::Ref<platform::ARLightEstimator> Estimator;
    float Brightness = 1.0f;

    void LateUpdate() override;
};

}  // namespace furnish
