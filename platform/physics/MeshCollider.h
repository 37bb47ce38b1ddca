#pragma once

#include <memory>

#include "platform/base/MeshData.h"
#include "platform/physics/Collider.h"

namespace platform {

// The triangles of a mesh in the object's frame, scaled with the object. Rays hit both faces of
// a triangle. A concave mesh never moves a dynamic Rigidbody; with `convex` the collider is the
// convex hull of the mesh's points and can. A mesh whose indices are out of range or not whole
// triangles is reported once and builds no collider.
class MeshCollider final : public Collider {
public:
    std::shared_ptr<const MeshData> sharedMesh;
    bool convex = false;

private:
    ShapeSpec Spec(Vector3 lossyScale) const override;
};

}  // namespace platform
