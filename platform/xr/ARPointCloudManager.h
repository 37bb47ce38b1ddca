#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/XrEvent.h"
#include "platform/xr/XrRandom.h"

namespace platform {

class ARPointCloud;
class GameObject;

struct ARPointCloudChangedEventArgs {
    std::vector<ARPointCloud*> added;
    std::vector<ARPointCloud*> updated;
    std::vector<ARPointCloud*> removed;
};

// The point-cloud display: feature points on the surfaces the camera sees, gathered in one
// point-cloud object below the manager's object. Features are spots of featureSpacing on a
// surface; each frame raysPerFrame seeded rays find some, and those unseen for pointLifetime
// seconds (or beyond maxPoints, oldest first) drop out. Disabling the manager stops the
// tracking; SetTrackablesActive hides or shows the cloud. A cloud destroyed by the app is
// made anew (an added notice) by the next tracked frame.
class ARPointCloudManager final : public ARTrackingComponent {
public:
    Ref<GameObject> pointCloudPrefab;  // none: a plain object with an ARPointCloud
    float minDistance = 0.2f;
    float maxDistance = 5.0f;
    int raysPerFrame = 16;
    int maxPoints = 256;
    float pointLifetime = 3.0f;
    float featureSpacing = 0.05f;

    XrEvent<ARPointCloudChangedEventArgs> pointCloudsChanged;

    std::vector<ARPointCloud*> trackables() const;
    void SetTrackablesActive(bool active);
    bool trackablesActive() const { return trackablesActive_; }

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;

private:
    struct Feature {
        std::uint64_t id;
        Vector3 position;
        float confidence;
        double lastSeen;
    };

    ARPointCloud* MakeCloud();

    std::vector<Feature> features_;
    Ref<ARPointCloud> cloud_;
    XrRandom random_;
    const void* roomSeen_ = nullptr;
    TrackableId nextId_ = 1;
    bool trackablesActive_ = true;
};

}  // namespace platform
