#pragma once

#include "platform/engine/Component.h"
#include "platform/xr/XrFrame.h"

namespace platform {

class XrSession;

// Base of the trackers (planes, point cloud, pictures): the session calls each active and
// enabled one once a frame, before the app's per-frame steps, so that everything the app reads
// in a frame was tracked from that frame's camera pose.
class ARTrackingComponent : public Component {
public:
    virtual void OnTrackingFrame(XrSession& session, const XrFrame& frame) = 0;

protected:
    ARTrackingComponent() = default;
    ARTrackingComponent(const ARTrackingComponent& other) = default;
};

}  // namespace platform
