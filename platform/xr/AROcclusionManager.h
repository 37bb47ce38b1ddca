#pragma once

#include <memory>

#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/DepthImage.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/XrDepthSensor.h"

namespace platform {

// Occlusion by the room, as phone frameworks offer it: each tracked frame the depth sensor's
// image of the room goes to `targetCamera`'s occlusionDepth, so what that camera draws hides
// behind the room's walls and furniture. A new image is measured only when the pose or the
// view's aspect changed: a still phone keeps its image (and a still screen stays still).
// Disabled, the camera hides nothing.
class AROcclusionManager final : public ARTrackingComponent {
public:
    Ref<Camera> targetCamera;
    XrDepthSensor sensor;

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;
    void OnDisable() override;

    // The image last handed to the camera; none before the first frame or while disabled.
    const std::shared_ptr<const DepthImage>& depthImage() const { return image_; }

private:
    std::shared_ptr<const DepthImage> image_;
    float aspect_ = 0.0f;
};

}  // namespace platform
