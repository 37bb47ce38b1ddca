#pragma once

#include <concepts>
#include <limits>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

// Anything with an origin and a direction of three floats (the renderer's camera rays, for one).
template <class R>
concept RayLike = requires(const R& r) {
    { r.origin.x } -> std::convertible_to<float>;
    { r.direction.z } -> std::convertible_to<float>;
};

class Collider;

// Another collider that a collider sinks into: how deep (metres) and which way the first one would
// have to move by that much to come free.
struct ColliderOverlap {
    Collider* collider = nullptr;
    float depth = 0.0f;
    Vector3 direction;
};

// Queries and settings of the physics world. The world exists while any collider or rigid body is
// active, steps in the engine's physics phase with the frame's delta time cut into fixed steps, and
// is left empty (every query misses) otherwise. Settings are the process's.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr int AllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The longest ray traced; longer (and infinite) distances are cut to it.
    static constexpr float kMaxRayLength = 1.0e6f;

    // The nearest collider on a layer of `layerMask` within `maxDistance` along the ray. A ray
    // that starts inside a convex collider does not hit that collider.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);
    // Every collider the ray meets (its nearest point each), nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers);

    template <RayLike R>
    static bool Raycast(const R& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers) {
        return Raycast(Origin(ray), Direction(ray), hit, maxDistance, layerMask);
    }
    template <RayLike R>
    static bool Raycast(const R& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers) {
        return Raycast(Origin(ray), Direction(ray), maxDistance, layerMask);
    }
    template <RayLike R>
    static std::vector<RaycastHit> RaycastAll(const R& ray, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers) {
        return RaycastAll(Origin(ray), Direction(ray), maxDistance, layerMask);
    }

    // Bullet's contact test of one collider against the world: every collider on a layer of
    // `layerMask` it sinks into by more than `minDepth` metres (touching is depth 0), deepest first,
    // each once with its deepest point. Triggers and planes count; the collider's own body's
    // colliders do not. Only colliders standing on their own (no rigid body) can be asked about;
    // one in a body's compound, or out of the world, overlaps nothing.
    static std::vector<ColliderOverlap> OverlapCollider(const Collider& collider, float minDepth = 0.0f,
                                                        int layerMask = AllLayers);
    // The same for several colliders at once, with one sync of the world for all: one list each,
    // in their order.
    static std::vector<std::vector<ColliderOverlap>> OverlapColliders(
        const std::vector<const Collider*>& colliders, float minDepth = 0.0f, int layerMask = AllLayers);

    // Metres a second squared; (0, -9.81, 0) to begin with.
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // The length of one physics step, 1/60 s to begin with; a frame runs as many whole steps as
    // its delta time holds (carrying the rest), at most `maxSubSteps`, dropping any backlog beyond.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static int maxSubSteps();
    static void SetMaxSubSteps(int steps);
    // Whether ray casts hit trigger colliders (they do to begin with).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

private:
    template <RayLike R>
    static Vector3 Origin(const R& r) {
        return {static_cast<float>(r.origin.x), static_cast<float>(r.origin.y),
                static_cast<float>(r.origin.z)};
    }
    template <RayLike R>
    static Vector3 Direction(const R& r) {
        return {static_cast<float>(r.direction.x), static_cast<float>(r.direction.y),
                static_cast<float>(r.direction.z)};
    }
};

}  // namespace platform
