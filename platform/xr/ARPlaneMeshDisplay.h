#pragma once

#include <memory>

#include "platform/base/MeshData.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace platform {

class ARPlane;

// The look and the collider of a detected plane, kept to its boundary: a flat mesh (a fan over
// the boundary, in the plane object's frame, facing up, uvs in metres so a grid texture keeps
// its scale) and a thin BoxCollider over the boundary's rectangle whose top face is the plane,
// so that ray hits land exactly at the plane's height. The mesh renderer and the collider are
// the ones on the same object, if the template gave it them.
class ARPlaneMeshDisplay final : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 0.35f};
    float colliderThickness = 0.02f;

    // None until the plane is first written.
    const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
    int builtVersion() const { return builtVersion_; }

    void Rebuild(const ARPlane& plane);

private:
    std::shared_ptr<const MeshData> mesh_;
    int builtVersion_ = 0;
};

}  // namespace platform
