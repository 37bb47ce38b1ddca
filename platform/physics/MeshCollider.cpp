/*
 * Describes the mesh shape to build, scaled with the object; without a mesh the spec keeps its
 * defaults.
 */
#include "platform/physics/MeshCollider.h"

namespace platform {

ShapeSpec MeshCollider::Spec(Vector3 lossyScale) const {
    ShapeSpec s;
    if (!sharedMesh) return s;
    s.kind = convex ? ShapeSpec::Kind::ConvexMesh : ShapeSpec::Kind::Mesh;
    s.dims = lossyScale;
    s.mesh = sharedMesh.get();
    return s;
}

}  // namespace platform
