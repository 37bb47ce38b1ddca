#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/physics/ShapeSpec.h"

namespace platform {

class Rigidbody;
struct MeshData;
namespace detail {
struct ColliderBinding;
}

// Base of the collider components. A collider is in the physics world while it is enabled and
// its object is active: switching either off takes it out at once, and ray casts and triggers no
// longer see it. It takes its object's layer and follows the object's world position, rotation
// and lossy scale, read again before every physics step and every query. Colliders on an object
// with a Rigidbody move with it (solid box, sphere and convex mesh colliders of that object form
// the body's shape); colliders below a rigid body are moved by their transforms.
class Collider : public Component {
public:
    // A trigger reports overlaps (see TriggerListener) instead of blocking.
    bool isTrigger = false;

    ~Collider() override;

    // The nearest active and enabled Rigidbody on this object or above it, or none.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    Collider(const Collider& other);

private:
    friend class PhysicsWorld;

    virtual ShapeSpec Spec(Vector3 lossyScale) const = 0;

    std::unique_ptr<detail::ColliderBinding> binding_;
};

}  // namespace platform
