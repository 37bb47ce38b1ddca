#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/RoomDescription.h"

namespace platform {

// The room's light as an AR framework reports it for a camera frame.
struct XrLightEstimate {
    Vector3 mainLightDirection{0.0f, -1.0f, 0.0f};  // the way the main light shines (unit)
    Color mainLightColor = Color::white();
    float mainLightIntensity = 1.0f;
    Color ambientColor = Color::white();  // the even fill's colour
    float ambientIntensity = 0.5f;
};

// Estimates the light of the room each tracked frame, as phone frameworks do from the camera
// picture: the main light's direction and colour, and an intensity that reads a little higher
// while the camera looks towards the light (the picture is brighter there) — within 15 %.
class ARLightEstimator final : public ARTrackingComponent {
public:
    static constexpr float ViewSwing = 0.15f;

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;

    bool hasEstimate() const { return has_; }
    const XrLightEstimate& estimate() const { return estimate_; }

    // The estimate of `lighting` seen along `viewForward`.
    static XrLightEstimate Estimate(const RoomLighting& lighting, Vector3 viewForward);

private:
    bool has_ = false;
    XrLightEstimate estimate_;
};

}  // namespace platform
