/*
 * Keeps a rigid body's velocities and pending force, and joins or leaves the physics world as the
 * component is enabled, disabled or destroyed. While Simulated holds, the getters read Bullet's
 * live values; otherwise they give the stored ones, or zero when isKinematic is set. The setters
 * store the value and also write it to a simulated body at once.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/BodyBinding.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

bool Simulated(const detail::BodyBinding* b) {
    return b && b->body && b->inWorld && !b->kinematic;
}

}  // namespace

Rigidbody::Rigidbody() = default;

// Velocities come through the getters, so a copy of a moving body starts at its current speed. The
// binding and the pending force are not copied.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      freezeRotation(other.freezeRotation),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

Rigidbody::~Rigidbody() {
    PhysicsWorld::Leave(this);
}

Vector3 Rigidbody::velocity() const {
    if (Simulated(binding_.get())) {
        const btVector3& v = binding_->body->getLinearVelocity();
        return {v.x(), v.y(), v.z()};
    }
    return isKinematic ? Vector3::zero() : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    if (Simulated(binding_.get())) binding_->body->setLinearVelocity({v.x, v.y, v.z});
}

Vector3 Rigidbody::angularVelocity() const {
    if (Simulated(binding_.get())) {
        const btVector3& w = binding_->body->getAngularVelocity();
        return {w.x(), w.y(), w.z()};
    }
    return isKinematic ? Vector3::zero() : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (Simulated(binding_.get())) binding_->body->setAngularVelocity({w.x, w.y, w.z});
}

void Rigidbody::AddForce(Vector3 force) {
    force_ += force;
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Join(this);
}

void Rigidbody::OnDisable() {
    PhysicsWorld::Leave(this);
}

}  // namespace platform
