#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ReferenceImageLibrary.h"

namespace platform {

// A recognised picture. Its object sits at the picture's centre with its up along the
// picture's normal (out of the wall) and its forward along the picture's up, so content placed
// on the object's x-z plane lies on the picture.
class ARTrackedImage final : public Component {
public:
    TrackableId trackableId() const { return trackableId_; }
    const ReferenceImage& referenceImage() const { return reference_; }
    Vector2 size() const { return reference_.size; }
    TrackingState trackingState() const { return trackingState_; }

    // Written by the tracked-image manager.
    void SetTracked(TrackableId id, ReferenceImage reference, TrackingState state);

private:
    TrackableId trackableId_ = 0;
    ReferenceImage reference_;
    TrackingState trackingState_ = TrackingState::None;
};

}  // namespace platform
