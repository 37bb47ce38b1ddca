#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/XrEvent.h"
#include "platform/xr/XrRandom.h"

namespace platform {

class GameObject;
struct RoomDescription;

struct ARPlanesChangedEventArgs {
    std::vector<ARPlane*> added;
    std::vector<ARPlane*> updated;
    std::vector<ARPlane*> removed;  // still readable during the notice, destroyed at the frame's end
};

// Which surfaces a plane manager looks for, as phone frameworks ask for them.
enum class PlaneDetectionMode { Horizontal = 1, Vertical = 2, Everything = 3 };

// Finds horizontal surfaces (the floor, the tops of the room's furniture) while the camera
// looks at them, and the room's walls too when asked for vertical planes. Each frame it casts rays across the
// view; where one meets an upward surface between minDistance and maxDistance, not at too grazing an angle,
// the spot (a cell of cellSize) gains some confidence (a seeded random amount). A surface becomes a plane
// once minCellsForPlane cells are sure, and its boundary grows to the convex hull of its sure cells. Planes
// are children of the manager's object, made from planePrefab.
class ARPlaneManager final : public ARTrackingComponent {
public:
    // Copied for every new plane; none means the built-in template (BuildDefaultPlane).
    Ref<GameObject> planePrefab;
    float minDistance = 0.3f;
    float maxDistance = 5.0f;
    int raysPerFrame = 40;
    float cellSize = 0.1f;
    int minCellsForPlane = 12;
    float minViewCosine = 0.2f;  // rays meeting the surface flatter than this see no features
    // Horizontal planes only, unless asked; a change starts the search over.
    PlaneDetectionMode requestedDetectionMode = PlaneDetectionMode::Horizontal;

    XrEvent<ARPlanesChangedEventArgs> planesChanged;

    // The built-in plane on "ARScanPlane": an ARPlane, an ARPlaneMeshDisplay, a see-through white
    // MeshRenderer and a BoxCollider.
    static void BuildDefaultPlane(GameObject& plane);

    std::vector<ARPlane*> trackables() const;
    ARPlane* GetPlane(TrackableId id) const;
    // Shows or hides every plane, and the planes found from now on.
    void SetTrackablesActive(bool active);
    bool trackablesActive() const { return trackablesActive_; }
    // Forgets everything seen and removes every plane, with a notice.
    void ResetTracking();

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;

private:
    struct SurfaceGrid {
        int surface = -1;
        int cols = 0;
        int rows = 0;
        std::vector<float> confidence;
        std::vector<int> rowMin;  // per row: first and last sure column, or -1
        std::vector<int> rowMax;
        int sureCount = 0;
        bool grew = false;
        Ref<ARPlane> plane;
        bool hadPlane = false;
    };

    void Prepare(const XrSession& session);
    ARPlane* MakePlane();
    void WritePlane(const XrSession& session, SurfaceGrid& grid, ARPlane& plane);

    std::vector<SurfaceGrid> grids_;
    const void* roomSeen_ = nullptr;
    PlaneDetectionMode modeSeen_ = PlaneDetectionMode::Horizontal;
    XrRandom random_;
    TrackableId nextId_ = 1;
    bool trackablesActive_ = true;
};

}  // namespace platform
