/*
 * Keeps one shared depth image and hands it to the target camera on each tracking call, measuring
 * again only when needed.
 */
#include "platform/xr/AROcclusionManager.h"

#include "platform/xr/XrSession.h"

namespace platform {

void AROcclusionManager::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    if (!image_ || frame.poseChanged || frame.aspect != aspect_) {
        image_ =
            std::make_shared<const DepthImage>(sensor.Measure(session.geometry(), frame, session.seed()));
        aspect_ = frame.aspect;
    }
    if (Camera* camera = targetCamera) camera->occlusionDepth = image_;
}

void AROcclusionManager::OnDisable() {
    if (Camera* camera = targetCamera) {
        // Cleared only while the camera still holds this image, so one set by other code stays.
        if (camera->occlusionDepth == image_) camera->occlusionDepth.reset();
    }
    image_.reset();
}

}  // namespace platform
