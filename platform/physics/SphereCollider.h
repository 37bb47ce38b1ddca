#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A sphere around `center`; the radius scales with the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

private:
    ShapeSpec Spec(Vector3 lossyScale) const override;
};

}  // namespace platform
