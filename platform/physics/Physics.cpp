/*
 * Answers ray and overlap queries by passing them to the current PhysicsWorld, and holds the
 * process-wide settings which that world reads while it syncs, steps and casts. With no world,
 * queries return false or empty results. The settings live apart from the world, so they outlast
 * its being torn down and made again.
 */
#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

struct Settings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDeltaTime = 1.0f / 60.0f;
    int maxSubSteps = 8;
    bool queriesHitTriggers = true;
};

// Built on the first call, so a static initializer elsewhere can use the settings early.
Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return false;
    // Cast syncs the world itself; on a miss `hit` keeps its old contents.
    auto hits = world->Cast(origin, direction, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    hit = std::move(hits.front());
    return true;
}

std::vector<ColliderOverlap> Physics::OverlapCollider(const Collider& collider, float minDepth,
                                                      int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return {};
    // Overlaps does not sync, so transforms moved since the last step are taken over here first.
    world->Sync();
    return world->Overlaps(collider, minDepth, layerMask);
}

std::vector<std::vector<ColliderOverlap>> Physics::OverlapColliders(
    const std::vector<const Collider*>& colliders, float minDepth, int layerMask) {
    // Sized before the early return, so the answer has one list per input, empty for a null entry.
    std::vector<std::vector<ColliderOverlap>> out(colliders.size());
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world || colliders.empty()) return out;
    world->Sync();
    for (std::size_t i = 0; i < colliders.size(); ++i)
        if (colliders[i]) out[i] = world->Overlaps(*colliders[i], minDepth, layerMask);
    return out;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return {};
    return world->Cast(origin, direction, maxDistance, layerMask, false);
}

Vector3 Physics::gravity() {
    return settings().gravity;
}

void Physics::SetGravity(Vector3 g) {
    settings().gravity = g;
}

float Physics::fixedDeltaTime() {
    return settings().fixedDeltaTime;
}

void Physics::SetFixedDeltaTime(float seconds) {
    // A step of zero would never use up the time that Advance collects.
    settings().fixedDeltaTime = std::clamp(seconds, 1e-4f, 1.0f);
}

int Physics::maxSubSteps() {
    return settings().maxSubSteps;
}

void Physics::SetMaxSubSteps(int steps) {
    settings().maxSubSteps = std::clamp(steps, 1, 100);
}

bool Physics::queriesHitTriggers() {
    return settings().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    settings().queriesHitTriggers = hit;
}

}  // namespace platform
