#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Color.h"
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

// The point-cloud display: feature points on the upward surfaces the camera sees (the floor,
// furniture tops; walls and the sides of furniture show none), gathered in one point-cloud
// object below the manager's object. Features are spots of featureSpacing on a surface, one
// point each, so the dots stay sparse; each frame raysPerFrame seeded rays find some, and those unseen for
// pointLifetime seconds (or beyond maxPoints, oldest first) drop out. Disabling the manager stops the
// tracking; SetTrackablesActive hides or shows the cloud. A cloud destroyed by the app is
// made anew (an added notice) by the next tracked frame. The built-in cloud object shows its
// points as dots (pointSize, pointColor); a template's cloud with a MeshRenderer gets the same
// dots in its renderer's mesh.
class ARPointCloudManager final : public ARTrackingComponent {
public:
    Ref<GameObject> pointCloudPrefab;  // none: an ARPointCloud with a dot display
    float pointSize = 0.012f;          // metres
    Color pointColor{1.0f, 0.85f, 0.2f, 1.0f};
    float minDistance = 0.2f;
    float maxDistance = 5.0f;
    int raysPerFrame = 12;
    int maxPoints = 96;
    float pointLifetime = 3.0f;
    float featureSpacing = 0.15f;
    float minViewCosine = 0.2f;  // rays meeting the surface flatter than this see no features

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
