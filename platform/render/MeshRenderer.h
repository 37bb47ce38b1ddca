#pragma once

#include <memory>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"

namespace platform {

// Draws a mesh at its object's transform. The mesh data is shared and immutable (copies made by
// Instantiate share it, and the GPU copy made on first draw); to change the geometry, assign a
// new mesh. Each material draws the whole mesh, in order.
//
// Materials are shared like a component engine's: sharedMaterial() is the material as given
// (changing it changes every renderer that shares it); material() gives this renderer its own
// copy on first use and returns that from then on.
class MeshRenderer final : public Component {
public:
    std::shared_ptr<const MeshData> sharedMesh;
    bool contactShadow = false;  // a soft shadow on the floor under this mesh alone
    bool outline = false;        // the highlight around the silhouette, in outlineColor
    Color outlineColor{1.0f, 0.76f, 0.03f, 1.0f};

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const MeshData> mesh, std::shared_ptr<Material> material);
    // Copies share the mesh and the materials; a material made by material() stays shared with
    // the copy until the copy asks for its own.
    MeshRenderer(const MeshRenderer& other);

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own first material (a plain lit one if it has none).
    std::shared_ptr<Material> material();
    // This renderer's own copies of all its materials.
    const std::vector<std::shared_ptr<Material>>& materials();

    // The mesh's bounds in world space; false without a mesh (or with an empty one).
    bool GetWorldBounds(Vector3& min, Vector3& max) const;
    // The mesh's own bounds (MeshData::extent, or computed once per mesh); false without a mesh or
    // an empty one.
    bool GetLocalBounds(RenderBounds& bounds) const;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;  // per material: made for this renderer by material()
    mutable std::shared_ptr<const MeshData> boundsOf_;
    mutable RenderBounds localBounds_;
};

}  // namespace platform
