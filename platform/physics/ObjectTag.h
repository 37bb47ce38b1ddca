#pragma once

#include <cstdint>

namespace platform {
class Collider;
class Rigidbody;
}  // namespace platform

namespace platform::detail {

// What a Bullet collision object stands for (its user pointer): a collider of its own, or the
// compound of a rigid body. The pair filter and the queries read it.
struct ObjectTag {
    enum class Motion : uint8_t { Static, Kinematic, Dynamic };

    Collider* collider = nullptr;  // a collider's own object
    Rigidbody* body = nullptr;     // the body it belongs to, or the body itself
    Motion motion = Motion::Static;
    bool trigger = false;
    bool plane = false;

    bool operator==(const ObjectTag&) const = default;
};

}  // namespace platform::detail
