#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"

namespace platform {

class GameObject;
class Rigidbody;
class Transform;

// Where a ray met a collider. The handle reads as none once the collider is destroyed.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit length, facing the ray's origin
    float distance = 0.0f;
    Ref<platform::Collider> collider;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

}  // namespace platform
