/*
 * Derives a light estimate from the session's room lighting and the camera's view direction.
 * OnTrackingFrame overwrites the stored estimate on each call, while Estimate is a pure function
 * that can be used without a session.
 */
#include "platform/xr/ARLightEstimator.h"

#include <algorithm>

#include "platform/engine/Quaternion.h"
#include "platform/xr/XrFrame.h"
#include "platform/xr/XrSession.h"

namespace platform {

namespace {

Color ToColor(const RoomRgba& c) {
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

XrLightEstimate ARLightEstimator::Estimate(const RoomLighting& lighting, Vector3 viewForward) {
    XrLightEstimate out;
    out.mainLightDirection = (Quaternion::Euler(lighting.eulerDegrees) * Vector3::forward()).normalized();
    out.mainLightColor = ToColor(lighting.color);
    // Light shining against the view means the camera faces its source, hence the minus; looking
    // away clamps to 0.
    const float facing = std::max(0.0f, -Vector3::Dot(viewForward.normalized(), out.mainLightDirection));
    // Facing 1 gives the full intensity, 0.5 gives 0.925 of it and 0 gives 0.85.
    out.mainLightIntensity = lighting.intensity * (1.0f - ViewSwing + ViewSwing * facing);
    out.ambientIntensity = lighting.ambientIntensity;
    out.ambientColor = ToColor(lighting.ambientColor);
    return out;
}

void ARLightEstimator::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    estimate_ = Estimate(session.lighting(), frame.rotation * Vector3::forward());
    has_ = true;
}

}  // namespace platform
