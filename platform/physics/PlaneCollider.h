#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// An infinite plane through the object's origin, facing the object's up: the floor of a room, a
// detected floor or the plane things are dragged on. Rays hit it from either side, with the
// normal facing the ray. Bodies meet it within kContactHalfSize of its origin, in a slab
// kContactThickness deep. Scale has no effect; for a bounded patch use a thin BoxCollider.
class PlaneCollider final : public Collider {
public:
    static constexpr float kContactHalfSize = 2000.0f;
    static constexpr float kContactThickness = 2.0f;

private:
    ShapeSpec Spec(Vector3 lossyScale) const override;
};

}  // namespace platform
