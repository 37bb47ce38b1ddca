/*
 * Simulates plane detection by casting random rays into the room and collecting confidence in a
 * grid of cells per surface. OnTrackingFrame first has Prepare match the grids to the current room
 * and mode, then feeds ray hits into cells, and finally passes grown grids to MakePlane and
 * WritePlane. WritePlane turns the sure cells into a convex boundary and hands it to
 * ARPlane::SetGeometry. The grids own the search state and refer to the planes, so trackables,
 * GetPlane and ResetTracking all work through them.
 */
#include "platform/xr/ARPlaneManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPlaneMeshDisplay.h"
#include "platform/xr/XrSession.h"

namespace platform {

namespace {

// A position on a surface in metres, measured from the corner at minus halfU and minus halfV: x
// runs along halfU, z along halfV.
struct Point {
    float x, z;
};

// Positive when b lies to the left of the line from o to a, with x to the right and z up, and zero
// when the three are in line. For o (0,0), a (1,0), b (0,1) it is 1.
float Cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise in (x, z), which is counter-clockwise seen from above.
std::vector<Point> ConvexHull(std::vector<Point> points) {
    // The chain needs points ordered by x, then z; the same order puts duplicates side by side,
    // which std::unique relies on.
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    points.erase(
        std::unique(points.begin(), points.end(), [](Point a, Point b) { return a.x == b.x && a.z == b.z; }),
        points.end());
    if (points.size() < 3) return points;
    std::vector<Point> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Point& p : points) {
        // Popping on zero as well drops points in the middle of a straight edge, so a row of cells
        // leaves just its end corners.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back starts at the second to last point, as the last one already ends the lower
    // chain; the limit `lower` keeps this pass from popping that chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The return pass ends on the starting point again, so the repeated last entry is cut.
    hull.resize(k - 1);
    return hull;
}

// Surfaces other than floor and walls are looked up by owner among the room's boxes, and at()
// throws if that index is out of range. A classification given on the box wins over the guess from
// the top's height above the floor.
PlaneClassification Classify(const XrSession& session, const RoomSurface& surface) {
    if (surface.kind == RoomSurfaceKind::Floor) return PlaneClassification::Floor;
    if (surface.kind == RoomSurfaceKind::Wall) return PlaneClassification::Wall;
    const RoomBox& box = session.room().boxes.at(static_cast<std::size_t>(surface.owner));
    if (box.classification) return *box.classification;
    return ClassifyTop(surface.center.y - session.geometry().floorHeight());
}

// The modes are bit flags, so Everything (3) passes both tests. A surface that neither faces up
// nor is a wall is refused in any mode.
bool Wanted(const RoomSurface& surface, PlaneDetectionMode mode) {
    const int bits = static_cast<int>(mode);
    if (surface.IsHorizontalUp()) return (bits & static_cast<int>(PlaneDetectionMode::Horizontal)) != 0;
    return surface.kind == RoomSurfaceKind::Wall &&
           (bits & static_cast<int>(PlaneDetectionMode::Vertical)) != 0;
}

}  // namespace

void ARPlaneManager::BuildDefaultPlane(GameObject& plane) {
    plane.layer = LayerMask::NameToLayer("ARScanPlane");
    plane.AddComponent<ARPlane>();
    auto* display = plane.AddComponent<ARPlaneMeshDisplay>();
    auto material = std::make_shared<Material>();
    material->kind = MaterialKind::Unlit;
    material->baseColor = display->color;
    material->transparent = true;
    // Added without a mesh; ARPlaneMeshDisplay::Rebuild supplies it when the plane is first
    // written.
    plane.AddComponent<MeshRenderer>(nullptr, std::move(material));
    plane.AddComponent<BoxCollider>();
}

std::vector<ARPlane*> ARPlaneManager::trackables() const {
    std::vector<ARPlane*> out;
    for (const SurfaceGrid& g : grids_) {
        if (ARPlane* p = g.plane) out.push_back(p);
    }
    return out;
}

ARPlane* ARPlaneManager::GetPlane(TrackableId id) const {
    for (ARPlane* p : trackables()) {
        if (p->trackableId() == id) return p;
    }
    return nullptr;
}

void ARPlaneManager::SetTrackablesActive(bool active) {
    trackablesActive_ = active;
    for (ARPlane* p : trackables())
        p->gameObject()->SetActive(active);
}

void ARPlaneManager::ResetTracking() {
    ARPlanesChangedEventArgs args;
    // Collected before the grids are cleared, since trackables() reads the planes from them.
    // nextId_ is not reset, so planes found later get fresh ids.
    args.removed = trackables();
    grids_.clear();
    // Makes the next Prepare build the grids anew even though room and mode are the same.
    roomSeen_ = nullptr;
    if (!args.removed.empty()) planesChanged.Invoke(args);
    for (ARPlane* p : args.removed)
        Object::Destroy(p->gameObject());
}

void ARPlaneManager::Prepare(const XrSession& session) {
    if (roomSeen_ == &session.room() && modeSeen_ == requestedDetectionMode) return;
    if (roomSeen_ == &session.room()) ResetTracking();  // asked for other kinds of plane
    roomSeen_ = &session.room();
    modeSeen_ = requestedDetectionMode;
    grids_.clear();
    // Seeded from the session, so a restarted search draws the same sequence again for the same
    // seed.
    random_ = XrRandom(XrRandom::Mix(session.seed(), 0x504C414E));
    const auto& surfaces = session.geometry().surfaces();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        if (!Wanted(surfaces[i], requestedDetectionMode)) continue;
        SurfaceGrid g;
        g.surface = static_cast<int>(i);
        // Rounds up so a partial cell at the far edge is covered: 1.25 m at 0.1 m cells gives 13
        // columns. The small subtraction keeps float error from turning an exact 20 into 21, and
        // the minimum of 1 keeps a tiny surface from having no cells.
        g.cols =
            std::max(1, static_cast<int>(std::ceil(2 * surfaces[i].halfU.magnitude() / cellSize - 1e-4f)));
        g.rows =
            std::max(1, static_cast<int>(std::ceil(2 * surfaces[i].halfV.magnitude() / cellSize - 1e-4f)));
        g.confidence.assign(static_cast<std::size_t>(g.cols) * static_cast<std::size_t>(g.rows), 0.0f);
        g.rowMin.assign(static_cast<std::size_t>(g.rows), -1);
        g.rowMax.assign(static_cast<std::size_t>(g.rows), -1);
        grids_.push_back(std::move(g));
    }
}

ARPlane* ARPlaneManager::MakePlane() {
    GameObject* go = nullptr;
    if (GameObject* prefab = planePrefab) {
        go = Object::Instantiate(prefab, transform());
        if (!go) return nullptr;
        go->SetActive(trackablesActive_);
    } else {
        go = GameObject::Create("ARPlane", transform());
        go->SetActive(trackablesActive_);
        BuildDefaultPlane(*go);
    }
    go->name = "ARPlane";
    ARPlane* plane = go->GetComponent<ARPlane>();
    // A prefab without an ARPlane gets one here, so callers can rely on the component whenever the
    // object was made.
    return plane ? plane : go->AddComponent<ARPlane>();
}

void ARPlaneManager::WritePlane(const XrSession& session, SurfaceGrid& g, ARPlane& plane) {
    const RoomSurface& s = session.geometry().surfaces()[static_cast<std::size_t>(g.surface)];
    std::vector<Point> corners;
    for (int r = 0; r < g.rows; ++r) {
        if (g.rowMin[static_cast<std::size_t>(r)] < 0) continue;
        float x0 = static_cast<float>(g.rowMin[static_cast<std::size_t>(r)]) * cellSize;
        // The +1 reaches the far side of the last sure cell: columns 2 to 4 at 0.1 m span 0.2 to
        // 0.5. Gaps between the first and last sure column are filled, which the convex hull would
        // do anyway.
        float x1 = static_cast<float>(g.rowMax[static_cast<std::size_t>(r)] + 1) * cellSize;
        float z0 = static_cast<float>(r) * cellSize;
        float z1 = z0 + cellSize;
        corners.insert(corners.end(), {{x0, z0}, {x0, z1}, {x1, z0}, {x1, z1}});
    }
    std::vector<Point> hull = ConvexHull(std::move(corners));
    float lengthU = s.halfU.magnitude();
    float lengthV = s.halfV.magnitude();
    // Needs a hull with points. The caller gets here only after a cell became sure, so at least
    // one row has contributed corners.
    float minX = hull[0].x, maxX = hull[0].x, minZ = hull[0].z, maxZ = hull[0].z;
    for (const Point& p : hull) {
        minX = std::min(minX, p.x);
        // Far limits are cut to the real surface, as the last cell may overhang it: 13 columns
        // reach 1.3 m on a 1.25 m surface. The centre below is therefore that of the cut shape.
        maxX = std::max(maxX, std::min(p.x, 2 * lengthU));
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, std::min(p.z, 2 * lengthV));
    }
    float cx = (minX + maxX) / 2;
    float cz = (minZ + maxZ) / 2;
    std::vector<Vector2> boundary;
    // Clockwise seen from above; cells at the surface's far edges are cut to the surface.
    for (auto it = hull.rbegin(); it != hull.rend(); ++it)
        boundary.push_back({std::min(it->x, 2 * lengthU) - cx, std::min(it->z, 2 * lengthV) - cz});
    Vector3 u = s.halfU / lengthU;
    Vector3 v = s.halfV / lengthV;
    // cx and cz count from the surface's corner, so subtracting the half lengths makes them
    // offsets from its centre. With a half length of 1 and cx 0.5, the plane sits 0.5 m towards
    // minus U.
    Vector3 center = s.center + u * (cx - lengthU) + v * (cz - lengthV);
    plane.SetClassification(Classify(session, s));
    plane.SetAlignment(s.IsHorizontalUp() ? PlaneAlignment::HorizontalUp : PlaneAlignment::Vertical);
    // An id of 0 means the plane was never written; after that it keeps its id through all
    // updates.
    plane.SetGeometry(plane.trackableId() ? plane.trackableId() : nextId_++, center, s.normal, v,
                      std::move(boundary));
}

void ARPlaneManager::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    Prepare(session);
    const RoomGeometry& geometry = session.geometry();
    // In the dark or while the camera moves fast nothing sharp is seen.
    const int rays = session.trackingState().featuresVisible() ? raysPerFrame : 0;
    for (int i = 0; i < rays; ++i) {
        Vector3 dir = frame.ViewDirection(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f));
        // Drawn before the hit is tested, so a ray uses the same number of random values whether
        // or not it meets anything.
        float gain = random_.Range(0.15f, 0.45f);
        auto hit = geometry.Raycast(frame.pose.position, dir, maxDistance);
        if (!hit || hit->distance < minDistance) continue;
        const RoomSurface& s = geometry.surfaces()[static_cast<std::size_t>(hit->surface)];
        // The ray runs against the normal, so the negated dot product is the cosine of the angle
        // between them for unit vectors; 0.2 drops rays more than about 78 degrees off the normal.
        if (-Vector3::Dot(dir, s.normal) < minViewCosine) continue;
        auto grid = std::find_if(grids_.begin(), grids_.end(),
                                 [&](const SurfaceGrid& g) { return g.surface == hit->surface; });
        if (grid == grids_.end()) continue;
        Vector3 local = hit->point - s.center;
        // Projects the hit onto each axis in metres from the centre, then shifts to the corner:
        // 0.35 m before the centre with a half length of 1 gives 0.65, which is column 6.
        float lu = Vector3::Dot(local, s.halfU) / s.halfU.magnitude() + s.halfU.magnitude();
        float lv = Vector3::Dot(local, s.halfV) / s.halfV.magnitude() + s.halfV.magnitude();
        // A hit exactly on the far edge would index one past the end, as 2.0 m at 0.1 m gives 20
        // where the last column is 19.
        int col = std::clamp(static_cast<int>(lu / cellSize), 0, grid->cols - 1);
        int row = std::clamp(static_cast<int>(lv / cellSize), 0, grid->rows - 1);
        float& c = grid->confidence[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid->cols) +
                                    static_cast<std::size_t>(col)];
        // A sure cell takes no more confidence, which also keeps it from being counted twice in
        // sureCount.
        if (c >= 1.0f) continue;
        // Nearer spots show more detail, so they firm up sooner.
        c += gain * (1.0f - 0.5f * hit->distance / maxDistance);
        // With a maxDistance of 5, a gain of 0.3 at 1 m adds 0.27, so the fourth such hit reaches
        // 1.08 and makes the cell sure.
        if (c < 1.0f) continue;
        ++grid->sureCount;
        grid->grew = true;
        int& lo = grid->rowMin[static_cast<std::size_t>(row)];
        int& hi = grid->rowMax[static_cast<std::size_t>(row)];
        // The -1 of an empty row would win a plain min, so it is tested first; max needs no such
        // test.
        lo = lo < 0 ? col : std::min(lo, col);
        hi = std::max(hi, col);
    }

    ARPlanesChangedEventArgs args;
    for (SurfaceGrid& g : grids_) {
        if (g.hadPlane && !g.plane) {
            // Destroyed by someone else: found again as a new plane when it next grows.
            g.hadPlane = false;
        }
        // While there are too few sure cells, grew stays set, so the surface is written in the
        // frame that reaches the minimum.
        if (!g.grew || g.sureCount < minCellsForPlane) continue;
        g.grew = false;
        bool isNew = !g.plane;
        if (isNew) {
            g.plane = MakePlane();
            g.hadPlane = g.plane != nullptr;
            // grew is already cleared, so another try waits until one more cell becomes sure.
            if (!g.plane) continue;
        }
        WritePlane(session, g, *g.plane);
        (isNew ? args.added : args.updated).push_back(g.plane);
    }
    // One notice covers the whole frame and comes after the planes are written, so listeners read
    // finished geometry.
    if (!args.added.empty() || !args.updated.empty()) planesChanged.Invoke(args);
}

}  // namespace platform
