/*
 * Fits a box to mesh points and describes it for the physics world. FitTo stores an unscaled
 * center and size in the object's frame; Spec applies the object's scale each time it is asked.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Matrix4x4.h"

namespace platform {

namespace {

struct Bounds {
    // The limits start inverted, so the first point added replaces both.
    Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max()};
    Vector3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max()};
    bool empty = true;

    void Add(Vector3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        empty = false;
    }
};

void AddMesh(Bounds& bounds, const MeshData& mesh, const Matrix4x4& toObject) {
    for (const auto& p : mesh.positions)
        bounds.Add(toObject.MultiplyPoint3x4({p[0], p[1], p[2]}));
}

}  // namespace

bool BoxCollider::FitTo(const MeshData& mesh) {
    // Wrapped as one part with no offset, no rotation and unit scale, so both overloads share one
    // path.
    return FitTo(ModelData{mesh.name, {ModelPart{mesh, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}}});
}

bool BoxCollider::FitTo(const ModelData& model) {
    Bounds bounds;
    for (const ModelPart& part : model.parts) {
        Matrix4x4 toObject = Matrix4x4::TRS(
            {part.position[0], part.position[1], part.position[2]},
            Quaternion::Euler(part.eulerDegrees[0], part.eulerDegrees[1], part.eulerDegrees[2]),
            {part.scale[0], part.scale[1], part.scale[2]});
        AddMesh(bounds, part.mesh, toObject);
    }
    if (bounds.empty) return false;
    // Corners (-1, 0, 0) and (3, 2, 4) give center (1, 1, 2) and size (4, 2, 4).
    center = (bounds.min + bounds.max) * 0.5f;
    size = bounds.max - bounds.min;
    return true;
}

ShapeSpec BoxCollider::Spec(Vector3 lossyScale) const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Box;
    Vector3 scaled = Vector3::Scale(size, lossyScale);
    // Half extents, made positive for mirrored scales: size 2 at scale -3 gives 3. The offset
    // keeps its sign, so the box still moves to the mirrored side.
    s.dims = {std::fabs(scaled.x) * 0.5f, std::fabs(scaled.y) * 0.5f, std::fabs(scaled.z) * 0.5f};
    s.offset = Vector3::Scale(center, lossyScale);
    return s;
}

}  // namespace platform
