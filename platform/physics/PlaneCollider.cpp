#include "platform/physics/PlaneCollider.h"

namespace platform {

ShapeSpec PlaneCollider::Spec(Vector3 /*lossyScale*/) const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Plane;
    // Contacts use a slab whose top face is the plane; rays meet the exact infinite plane.
    s.dims = {kContactHalfSize, kContactThickness * 0.5f, kContactHalfSize};
    s.offset = {0, -kContactThickness * 0.5f, 0};
    return s;
}

}  // namespace platform
