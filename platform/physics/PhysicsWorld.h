#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace platform {

class Collider;
class Engine;
class Rigidbody;
namespace detail {
struct ColliderBinding;
struct BodyBinding;
struct ObjectTag;
}  // namespace detail

// The Bullet world of the running engine. It is created when the first collider or rigid body
// becomes active and destroyed when the last one leaves, and runs as one of the engine's physics
// systems meanwhile. Component state is pulled into Bullet by Sync (before every step and query),
// so components need not report their changes.
class PhysicsWorld {
public:
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world, or none while nothing physical is active.
    static PhysicsWorld* Current();

    static void Join(Collider* collider);
    static void Leave(Collider* collider);
    static void Join(Rigidbody* body);
    static void Leave(Rigidbody* body);

    // Brings Bullet up to date with the components' settings and transforms.
    void Sync();
    // Runs the whole steps `deltaTime` completes, with trigger reports after each.
    void Advance(double deltaTime);
    // Hits along the ray, nearest first; only the nearest when `closestOnly`.
    std::vector<RaycastHit> Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                 bool closestOnly);

    // Bullet's contact test of `collider`'s own object against the world as it was last synced
    // (Physics::OverlapCollider syncs first).
    std::vector<ColliderOverlap> Overlaps(const Collider& collider, float minDepth, int layerMask);

    // For tests and benchmarks: Bullet collision objects in the world.
    int bulletObjectCount() const;
    size_t overlapCount() const { return overlaps_.size(); }

private:
    struct Overlap {
        Collider* a;
        Collider* b;
    };
    using OverlapKey = std::pair<int, int>;

    explicit PhysicsWorld(Engine& engine);
    static PhysicsWorld& Acquire();
    static void ReleaseIfEmpty();

    void Remove(Collider* collider);
    void Remove(Rigidbody* body);
    void SyncCollider(Collider* collider);
    void SyncBody(Rigidbody* body);
    void ClearCompound(Rigidbody* body);
    void AddObject(detail::ColliderBinding& b);
    void RemoveObject(detail::ColliderBinding& b);
    void AddBody(detail::BodyBinding& b);
    void RemoveBody(detail::BodyBinding& b);
    void StepOnce(float seconds);
    void WriteBack();
    void ReportTriggers();
    Collider* ColliderOf(const detail::ObjectTag& tag, int childIndex) const;

    Engine& engine_;
    int systemId_ = 0;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;  // in the order they became active
    std::vector<Rigidbody*> bodies_;
    std::map<OverlapKey, Overlap> overlaps_;  // trigger overlaps of the last step
    double accumulator_ = 0.0;
    int busy_ = 0;  // inside a step: leaving members do not destroy the world
};

}  // namespace platform
