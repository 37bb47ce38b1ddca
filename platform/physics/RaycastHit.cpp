/*
 * Looks up the object, transform and rigid body behind a hit through its collider handle on each
 * call, so all three give null once the collider is destroyed.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace platform
