#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/ColliderBinding.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

Collider::Collider() = default;

// A copy has the settings only; it joins the world when it becomes active.
Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

Collider::~Collider() {
    // Normally gone at OnDisable; this covers a collider deleted without its lifecycle steps.
    PhysicsWorld::Leave(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent()) {
        for (auto* rb : t->gameObject()->GetComponents<Rigidbody>()) {
            if (rb->isActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld::Join(this);
}

void Collider::OnDisable() {
    PhysicsWorld::Leave(this);
}

}  // namespace platform
