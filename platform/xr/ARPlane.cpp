/*
 * Holds one plane's boundary and pose, and answers whether a point lies inside it. SetGeometry is
 * the single place where pose, boundary, size and version change together, after which the
 * displays rebuild from the finished state.
 */
#include "platform/xr/ARPlane.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/xr/ARPlaneMeshDisplay.h"

namespace platform {

Vector3 ARPlane::center() const {
    return transform()->position();
}

Vector3 ARPlane::normal() const {
    return transform()->up();
}

bool ARPlane::ContainsWorldPoint(Vector3 point) const {
    if (boundary_.size() < 3) return false;
    Vector3 local = transform()->InverseTransformPoint(point);
    Vector2 p{local.x, local.z};
    // Inside a convex polygon the point lies on the same side of every edge; either winding
    // is accepted, so that a boundary a template or a test wrote works too.
    int sign = 0;
    for (std::size_t i = 0; i < boundary_.size(); ++i) {
        Vector2 a = boundary_[i];
        Vector2 b = boundary_[(i + 1) % boundary_.size()];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // Zero means the point is on this edge's line, which favours neither side, so points on
        // the border count as inside.
        if (cross == 0.0f) continue;
        int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

void ARPlane::SetGeometry(TrackableId id, Vector3 center, Vector3 normal, Vector3 forward,
                          std::vector<Vector2> boundary) {
    trackableId_ = id;
    trackingState_ = TrackingState::Tracking;
    transform()->SetPosition(center);
    // Forward becomes the object's z axis and the normal its up, the frame in which the boundary
    // and ContainsWorldPoint work.
    transform()->SetRotation(Quaternion::LookRotation(forward, normal));
    boundary_ = std::move(boundary);
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (std::size_t i = 0; i < boundary_.size(); ++i) {
        const Vector2& b = boundary_[i];
        // The first point seeds the limits; starting from 0 would stretch a boundary that does not
        // span the origin.
        minX = i == 0 ? b.x : std::min(minX, b.x);
        maxX = i == 0 ? b.x : std::max(maxX, b.x);
        minZ = i == 0 ? b.y : std::min(minZ, b.y);
        maxZ = i == 0 ? b.y : std::max(maxZ, b.y);
    }
    size_ = {maxX - minX, maxZ - minZ};
    // Raised before the displays rebuild, because Rebuild records version() as the one it was
    // built from.
    ++version_;
    for (ARPlaneMeshDisplay* display : gameObject()->GetComponentsInChildren<ARPlaneMeshDisplay>(true))
        display->Rebuild(*this);
}

}  // namespace platform
