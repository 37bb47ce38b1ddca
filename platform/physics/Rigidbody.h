#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace platform {

namespace detail {
struct BodyBinding;
}

// Puts its object under the physics simulation. A dynamic body (not kinematic) is moved by
// gravity, forces and contacts, and writes its pose to the object's transform after each physics
// step; setting the transform moves it there (keeping its velocity). A kinematic body follows its
// transform, pushes dynamic bodies and is never moved by them. Its shape is made of the solid box,
// sphere and convex mesh colliders on its own object.
class Rigidbody final : public Component {
public:
    float mass = 1.0f;          // kilograms; a dynamic body needs more than zero
    float drag = 0.0f;          // linear damping, 0..1
    float angularDrag = 0.05f;  // angular damping, 0..1
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Metres a second; zero for a kinematic body.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    // Radians a second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    // Newtons through the centre of mass, applied over the next physics step.
    void AddForce(Vector3 force);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    std::unique_ptr<detail::BodyBinding> binding_;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 force_;
};

}  // namespace platform
