/*
 * Holds the mesh and materials an object is drawn with, and works out its bounds. Materials start
 * out shared with other holders; material() and materials() replace a shared one with a private
 * copy the first time, and instanced_ records, entry by entry, which ones are already private. The
 * setters and the copy constructor reset those flags, so the two vectors stay the same length.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace platform {

MeshRenderer::MeshRenderer(std::shared_ptr<const MeshData> mesh, std::shared_ptr<Material> material)
    : sharedMesh(std::move(mesh)) {
    SetSharedMaterial(std::move(material));
}

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      sharedMesh(other.sharedMesh),
      contactShadow(other.contactShadow),
      outline(other.outline),
      outlineColor(other.outlineColor),
      materials_(other.materials_),
      instanced_(other.materials_.size(), false),
      boundsOf_(other.boundsOf_),
      localBounds_(other.localBounds_) {}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    materials_.clear();
    if (material) materials_.push_back(std::move(material));
    instanced_.assign(materials_.size(), false);
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_.clear();
    for (auto& material : materials) {
        // Null entries are dropped and later ones move up: {A, null, B} is stored as {A, B}. The
        // accessors below rely on this when they dereference an entry.
        if (material) materials_.push_back(std::move(material));
    }
    instanced_.assign(materials_.size(), false);
}

std::shared_ptr<Material> MeshRenderer::material() {
    if (materials_.empty()) {
        materials_.push_back(std::make_shared<Material>());
        // The new default belongs to this renderer already, so the step below does not copy it
        // again.
        instanced_.assign(1, true);
    }
    if (!instanced_[0]) {
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        instanced_[0] = true;
    }
    return materials_[0];
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    // Unlike material(), this adds no default: an empty list stays empty.
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (!instanced_[i]) {
            materials_[i] = std::make_shared<Material>(*materials_[i]);
            instanced_[i] = true;
        }
    }
    return materials_;
}

bool MeshRenderer::GetLocalBounds(RenderBounds& bounds) const {
    if (!sharedMesh || sharedMesh->positions.empty()) return false;
    if (const auto& extent = sharedMesh->extent) {
        // Computed with the mesh, off the main thread.
        bounds = {{(*extent)[0][0], (*extent)[0][1], (*extent)[0][2]},
                  {(*extent)[1][0], (*extent)[1][1], (*extent)[1][2]}};
        return true;
    }
    // The cache goes by which mesh it is, not by its contents. boundsOf_ also keeps that mesh
    // alive, so a later mesh cannot turn up at the same address and pass for it.
    if (boundsOf_ != sharedMesh) {
        RenderBounds local{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (const auto& p : sharedMesh->positions) {
            local.min = {std::min(local.min.x, p[0]), std::min(local.min.y, p[1]),
                         std::min(local.min.z, p[2])};
            local.max = {std::max(local.max.x, p[0]), std::max(local.max.y, p[1]),
                         std::max(local.max.z, p[2])};
        }
        localBounds_ = local;
        boundsOf_ = sharedMesh;
    }
    bounds = localBounds_;
    return true;
}

bool MeshRenderer::GetWorldBounds(Vector3& min, Vector3& max) const {
    RenderBounds local;
    if (!GetLocalBounds(local)) return false;
    // Worked out on each call, so it follows the transform; only the local box is cached.
    RenderBounds world = TransformBounds(local, transform()->localToWorldMatrix());
    min = world.min;
    max = world.max;
    return true;
}

}  // namespace platform
