/*
 * Sets the key and fill lights once per frame, in the late step. With an estimate at hand and the
 * switch on, direction, colour and strength come from the estimate; otherwise both lights go to
 * white at the neutral strength. Both paths write absolute values, so nothing builds up from frame
 * to frame.
 */
#include "ar/EstimatedLighting.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/render/NeutralLighting.h"
#include "ui/FeatureSwitches.h"

namespace furnish {

using platform::NeutralLighting;

void EstimatedLighting::LateUpdate() {
    platform::Light* main = MainLight.Get();
    platform::Light* fill = AmbientLight.Get();
    const platform::ARLightEstimator* estimator = Estimator.Get();
    // Created after the key light's camera follower, so an estimate's direction replaces its turn.
    if (estimator && estimator->hasEstimate() && FeatureSwitches::LightEstimation.On()) {
        const platform::XrLightEstimate& e = estimator->estimate();
        if (main) {
            main->transform()->SetRotation(platform::Quaternion::LookRotation(e.mainLightDirection));
            main->color = e.mainLightColor;
            // 0.45 against the reference 0.9 gives half of KeyIntensity, before Brightness.
            main->intensity =
                NeutralLighting::KeyIntensity * (e.mainLightIntensity / ReferenceMain) * Brightness;
        }
        if (fill) {
            fill->color = e.ambientColor;
            fill->intensity =
                NeutralLighting::AmbientIntensity * (e.ambientIntensity / ReferenceAmbient) * Brightness;
        }
        return;
    }
    // The rotation is left alone here, so the key light keeps the turn it already has.
    if (main) {
        main->color = platform::Color::white();
        main->intensity = NeutralLighting::KeyIntensity * Brightness;
    }
    if (fill) {
        fill->color = platform::Color::white();
        fill->intensity = NeutralLighting::AmbientIntensity * Brightness;
    }
}

}  // namespace furnish
