#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/engine/Quaternion.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/ObjectTag.h"
#include "platform/physics/ShapeSpec.h"

namespace platform {
class Rigidbody;
}

namespace platform::detail {

// A collider's state in the physics world, owned by the collider while it is in the world. The
// shape is either in a collision object of its own or a child of a body's compound, never both.
struct ColliderBinding {
    ShapeSpec spec;
    bool specBuilt = false;
    ColliderShape shape;

    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    ObjectTag tag;
    Vector3 origin;  // the pose last given to Bullet
    Quaternion rotation;
    bool posed = false;

    Rigidbody* owner = nullptr;  // the body whose compound holds `shape`
};

}  // namespace platform::detail
