/*
 * Stores the latest set of feature points and builds a mesh of small dots from them on request.
 * SetPoints replaces the whole set, and BuildDisplayMesh reads only the positions and keeps no
 * result, so a caller wanting to reuse a mesh must hold on to it.
 */
#include "platform/xr/ARPointCloud.h"

#include "platform/engine/GameObject.h"

namespace platform {

std::shared_ptr<const MeshData> ARPointCloud::BuildDisplayMesh(float pointSize) const {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "ARPointCloud";
    mesh->baseColor = {1.0f, 0.85f, 0.2f, 1.0f};
    float h = pointSize / 2;
    for (const Vector3& world : positions_) {
        // Points are stored in world space, while the mesh is built in this object's frame.
        Vector3 p = transform()->InverseTransformPoint(world);
        // Taken before the eight corners are added: the second point starts at 8, and its quads
        // use 8 to 11 and 12 to 15.
        auto base = static_cast<std::uint32_t>(mesh->positions.size());
        // Two crossed quads, so that a dot shows from any side.
        const Vector3 corners[8] = {{p.x - h, p.y - h, p.z}, {p.x + h, p.y - h, p.z}, {p.x + h, p.y + h, p.z},
                                    {p.x - h, p.y + h, p.z}, {p.x, p.y - h, p.z - h}, {p.x, p.y - h, p.z + h},
                                    {p.x, p.y + h, p.z + h}, {p.x, p.y + h, p.z - h}};
        for (const Vector3& c : corners)
            mesh->positions.push_back({c.x, c.y, c.z});
        for (std::uint32_t q = 0; q < 2; ++q) {
            std::uint32_t b = base + q * 4;
            mesh->indices.insert(mesh->indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    }
    return mesh;
}

void ARPointCloud::SetPoints(TrackableId id, std::vector<Vector3> positions,
                             std::vector<std::uint64_t> identifiers, std::vector<float> confidence) {
    trackableId_ = id;
    positions_ = std::move(positions);
    identifiers_ = std::move(identifiers);
    confidence_ = std::move(confidence);
    // Raised on each call, even when the new points equal the old ones.
    ++version_;
}

}  // namespace platform
