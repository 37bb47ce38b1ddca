#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/PlaneClassification.h"

namespace platform {

using TrackableId = std::uint64_t;

enum class TrackingState { None, Limited, Tracking };
// Which way a plane faces: up (the floor, furniture tops) or sideways (a wall).
enum class PlaneAlignment { HorizontalUp, Vertical };

// A detected plane. Its object sits at the plane's centre with its up along the normal; the
// boundary is a convex polygon in the object's x and z, clockwise seen from the normal's side.
// On a vertical plane x runs along the wall and z straight up. The plane manager writes it;
// displays and colliders on the object follow each change.
class ARPlane final : public Component {
public:
    TrackableId trackableId() const { return trackableId_; }
    PlaneAlignment alignment() const { return alignment_; }
    // The floor, a table top, a seat; known from the plane's first sight and never changed.
    PlaneClassification classification() const { return classification_; }
    TrackingState trackingState() const { return trackingState_; }
    Vector3 center() const;
    Vector3 normal() const;
    // The boundary's bounding rectangle in the plane's axes, and half of it.
    Vector2 size() const { return size_; }
    Vector2 extents() const { return {size_.x / 2, size_.y / 2}; }
    const std::vector<Vector2>& boundary() const { return boundary_; }
    // Counts the changes of the boundary, from 1 when the plane is first written.
    int version() const { return version_; }

    // Whether a world point, dropped onto the plane, lies within the boundary.
    bool ContainsWorldPoint(Vector3 point) const;

    // Written by the plane manager: moves the object to the plane's centre, takes the boundary
    // (around that centre) and refreshes every display on the object.
    void SetGeometry(TrackableId id, Vector3 center, Vector3 normal, Vector3 forward,
                     std::vector<Vector2> boundary);
    void SetClassification(PlaneClassification classification) { classification_ = classification; }
    void SetAlignment(PlaneAlignment alignment) { alignment_ = alignment; }

private:
    TrackableId trackableId_ = 0;
    TrackingState trackingState_ = TrackingState::None;
    PlaneClassification classification_ = PlaneClassification::None;
    PlaneAlignment alignment_ = PlaneAlignment::HorizontalUp;
    Vector2 size_;
    std::vector<Vector2> boundary_;
    int version_ = 0;
};

}  // namespace platform
