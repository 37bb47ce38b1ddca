/*
 * Turns a plane's boundary into a renderable mesh and a matching box collider.
 * ARPlane::SetGeometry calls Rebuild after a change, and one pass over the boundary yields both
 * the vertices and the limits for the box.
 */
#include "platform/xr/ARPlaneMeshDisplay.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"

namespace platform {

void ARPlaneMeshDisplay::Rebuild(const ARPlane& plane) {
    const auto& boundary = plane.boundary();
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "ARPlane";
    mesh->baseColor = {color.r, color.g, color.b, color.a};
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        const auto& b = boundary[i];
        mesh->positions.push_back({b.x, 0.0f, b.y});
        mesh->normals.push_back({0.0f, 1.0f, 0.0f});
        mesh->uvs.push_back({b.x, -b.y});
        minX = i == 0 ? b.x : std::min(minX, b.x);
        maxX = i == 0 ? b.x : std::max(maxX, b.x);
        minZ = i == 0 ? b.y : std::min(minZ, b.y);
        maxZ = i == 0 ? b.y : std::max(maxZ, b.y);
    }
    // The fan works because the boundary is convex: four corners give triangles 0,1,2 and 0,2,3,
    // and fewer than three corners give none.
    for (std::uint32_t i = 1; i + 1 < boundary.size(); ++i) {
        mesh->indices.insert(mesh->indices.end(), {0u, i, i + 1});
    }
    // A new mesh replaces the old one rather than changing it, so whoever still holds the old
    // pointer sees it unaltered.
    mesh_ = std::move(mesh);
    builtVersion_ = plane.version();
    if (auto* renderer = GetComponent<MeshRenderer>()) renderer->sharedMesh = mesh_;

    if (auto* box = GetComponent<BoxCollider>()) {
        // Lowered by half the thickness to put the top face at height 0: 0.02 thick gives a centre
        // at -0.01.
        box->center = {(minX + maxX) / 2, -colliderThickness / 2, (minZ + maxZ) / 2};
        // The minimum keeps a side from collapsing to zero when the boundary is empty or a line.
        box->size = {std::max(maxX - minX, 0.001f), colliderThickness, std::max(maxZ - minZ, 0.001f)};
    }
}

}  // namespace platform
