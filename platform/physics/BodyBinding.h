#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "platform/engine/Quaternion.h"
#include "platform/physics/ObjectTag.h"

namespace platform {
class Collider;
}

namespace platform::detail {

// A rigid body's state in the physics world: a Bullet body whose compound holds the shapes of the
// solid convex colliders of the body's object.
struct BodyBinding {
    struct Child {
        Collider* collider;
        btCollisionShape* shape;
        Vector3 offset;
        bool operator==(const Child&) const = default;
    };

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    ObjectTag tag;
    std::vector<Child> children;  // in compound order
    std::vector<Child> wanted;    // gathered by each sync
    bool compoundValid = false;

    bool kinematic = false;
    float mass = 0.0f;
    bool freezeRotation = false;
    bool propsSet = false;

    Vector3 position;  // the pose last given to or taken from Bullet, as the transform reads it
    Quaternion rotation;
    bool posed = false;
};

}  // namespace platform::detail
