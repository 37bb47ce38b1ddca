/*
 * Describes the sphere by its largest absolute axis scale, so radius 0.5 under scale (1, -3, 2)
 * becomes 1.5 and never negative.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace platform {

ShapeSpec SphereCollider::Spec(Vector3 lossyScale) const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Sphere;
    float scale = std::max({std::fabs(lossyScale.x), std::fabs(lossyScale.y), std::fabs(lossyScale.z)});
    s.dims = {std::fabs(radius) * scale, 0, 0};
    s.offset = Vector3::Scale(center, lossyScale);
    return s;
}

}  // namespace platform
