#pragma once

#include "platform/base/MeshData.h"
#include "platform/physics/Collider.h"

namespace platform {

// A box in the object's axes: `center` and `size` in the object's local units.
class BoxCollider final : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::one();

    // Sets center and size to the bounds of the mesh (in the object's frame) or of all parts of a
    // model (each through its own offset, rotation and scale). An empty mesh leaves them as they are.
    bool FitTo(const MeshData& mesh);
    bool FitTo(const ModelData& model);

private:
    ShapeSpec Spec(Vector3 lossyScale) const override;
};

}  // namespace platform
