/*
 * Overwrites identifier, reference and state together, so a caller changing one passes the others
 * back.
 */
#include "platform/xr/ARTrackedImage.h"

namespace platform {

void ARTrackedImage::SetTracked(TrackableId id, ReferenceImage reference, TrackingState state) {
    trackableId_ = id;
    reference_ = std::move(reference);
    trackingState_ = state;
}

}  // namespace platform
