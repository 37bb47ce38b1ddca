/*
 * Mirrors the joined colliders and rigid bodies into one Bullet world and carries the results
 * back. Sync compares each component with its binding and changes in Bullet only what differs; it
 * runs before each fixed step and before queries. A step then simulates, writes the poses of
 * dynamic bodies to their transforms and reports trigger pairs. Solid convex colliders on a body's
 * own object are merged into that body's compound, while the others get a collision object of
 * their own. The ObjectTag behind each Bullet object leads from contacts and ray hits back to the
 * component.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BodyBinding.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderBinding.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriggerListener.h"

namespace platform {

namespace {

using detail::BodyBinding;
using detail::ColliderBinding;
using detail::ObjectTag;
using Motion = ObjectTag::Motion;

// The one world: the first Join makes it through Acquire, and ReleaseIfEmpty drops it once the
// last member has left.
std::unique_ptr<PhysicsWorld> instance;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet's quaternion is the same (x, y, z, w) rotation as the engine's: both turn vectors by
// q v q*, so no conversion is needed for the left-handed frame.
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
// Normalized, so that rounding from the simulation does not build up in the transforms it is
// written to.
Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w()).normalized();
}

// Needs the user pointer to be set, which AddObject and AddBody do before they hand an object to
// Bullet.
const ObjectTag& TagOf(const btCollisionObject* o) {
    return *static_cast<const ObjectTag*>(o->getUserPointer());
}

// Which pairs Bullet looks at: colliders of one body never meet; a trigger meets anything but
// when neither side has a rigid body; solid colliders meet only when one side moves by itself.
bool PairWanted(const ObjectTag& a, const ObjectTag& b) {
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.motion != Motion::Static || b.motion != Motion::Static;
    return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
}

// With this callback in place Bullet's pair cache asks it instead of comparing group and mask
// bits. It is asked when a pair forms, not on each step, so an object whose tag changes has to
// leave the world and come back for its pairs to be judged anew.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return PairWanted(TagOf(o0), TagOf(o1));
    }
};

// Walks from the object up through its parents and returns the nearest body that is active and
// enabled. A disabled body is passed over, so its colliders fall to a live body further up, or to
// none.
Rigidbody* LiveBodyOf(const GameObject* go) {
    for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr) {
        for (const auto& c : go->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->isActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

bool LayerAllowed(const Component* c, int mask) {
    return (LayerMask::Of(c->gameObject()->layer) & mask) != 0;
}

// The active and enabled trigger listeners on `collider`'s object and its body's object.
std::vector<Ref<Component>> ListenersOf(Collider& collider) {
    std::vector<Ref<Component>> out;
    auto gather = [&out](GameObject* go) {
        for (const auto& c : go->components()) {
            if (c->isActiveAndEnabled() && dynamic_cast<TriggerListener*>(c.get())) out.emplace_back(c.get());
        }
    };
    gather(collider.gameObject());
    // The body's object is skipped when it is the collider's own, or its listeners would be told
    // twice.
    if (Rigidbody* rb = collider.attachedRigidbody(); rb && rb->gameObject() != collider.gameObject())
        gather(rb->gameObject());
    return out;
}

// Bullet's pools for contact manifolds and collision algorithms are written through when made
// (4,096 of each by default, 3.6 MB resident); a room holds tens of pairs, and Bullet allocates
// past a full pool by itself.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<PairFilter>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get())) {
    // Bullet keeps a bare pointer to the filter, so the filter has to live as long as the pair
    // cache uses it. It is set before anything joins, so that no pair forms unfiltered.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(ToBt(Physics::gravity()));
    // The callback captures nothing and looks the world up on each call, so it holds no pointer to
    // a world that is gone.
    systemId_ = engine_.AddSystem(SystemPhase::Physics, [] {
        if (PhysicsWorld* w = Current()) w->Advance(Time::deltaTime());
    });
}

PhysicsWorld::~PhysicsWorld() {
    engine_.RemoveSystem(systemId_);
    // Members still here (only when the world is torn down from outside) let go of Bullet first.
    for (Collider* c : std::vector<Collider*>(colliders_))
        Remove(c);
    // Both loops walk copies, because Remove erases from the member lists.
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_))
        Remove(rb);
}

PhysicsWorld* PhysicsWorld::Current() {
    return instance.get();
}

PhysicsWorld& PhysicsWorld::Acquire() {
    if (!instance) instance.reset(new PhysicsWorld(Engine::Get()));
    return *instance;
}

// A nonzero `busy_` means Advance is still running. A trigger listener that disables the last
// collider would otherwise destroy the world in the middle of a step; Advance asks again when it
// is done.
void PhysicsWorld::ReleaseIfEmpty() {
    if (instance && instance->busy_ == 0 && instance->colliders_.empty() && instance->bodies_.empty())
        instance.reset();
}

// The binding doubles as the mark of membership, so joining twice does nothing. No Bullet object
// is made yet: the first SyncCollider builds the shape and decides between a compound and an
// object of its own.
void PhysicsWorld::Join(Collider* collider) {
    if (collider->binding_) return;
    PhysicsWorld& w = Acquire();
    collider->binding_ = std::make_unique<ColliderBinding>();
    w.colliders_.push_back(collider);
}

void PhysicsWorld::Leave(Collider* collider) {
    if (!collider->binding_ || !instance) return;
    instance->Remove(collider);
    ReleaseIfEmpty();
}

void PhysicsWorld::Join(Rigidbody* body) {
    if (body->binding_) return;
    PhysicsWorld& w = Acquire();
    body->binding_ = std::make_unique<BodyBinding>();
    w.bodies_.push_back(body);
}

void PhysicsWorld::Leave(Rigidbody* body) {
    if (!body->binding_ || !instance) return;
    instance->Remove(body);
    ReleaseIfEmpty();
}

// Bullet holds bare pointers to the collider's shape and object, so both the compound and the
// world let go of them before the binding that owns them is freed. The rest of the compound is put
// together again at the next sync.
void PhysicsWorld::Remove(Collider* collider) {
    ColliderBinding& b = *collider->binding_;
    if (b.owner) ClearCompound(b.owner);
    RemoveObject(b);
    std::erase(colliders_, collider);
    // Pairs with the leaving collider are forgotten here, so its departure brings no OnTriggerExit
    // to the other side.
    std::erase_if(overlaps_,
                  [collider](const auto& kv) { return kv.second.a == collider || kv.second.b == collider; });
    collider->binding_.reset();
}

void PhysicsWorld::Remove(Rigidbody* body) {
    BodyBinding& b = *body->binding_;
    ClearCompound(body);
    RemoveBody(b);
    std::erase(bodies_, body);
    // The colliders it carried stand alone from the next sync; none keeps a pointer to it.
    for (Collider* c : colliders_) {
        ColliderBinding& cb = *c->binding_;
        if (cb.tag.body == body && cb.inWorld) RemoveObject(cb);
        // The empty tag differs from whatever tag SyncCollider makes next, so that sync sets the
        // collision flags afresh and the object loses its kinematic flag if no body is left.
        if (cb.tag.body == body) cb.tag = {};
    }
    body->binding_.reset();
}

// The tag goes in before the object does, because adding can already form pairs and the filter
// reads the tag. The tag lives in the binding, so the binding must stay where it is while the
// object is in the world.
void PhysicsWorld::AddObject(ColliderBinding& b) {
    if (b.inWorld || !b.object) return;
    b.object->setUserPointer(&b.tag);
    world_->addCollisionObject(b.object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    // Bullet skips a pair when both sides are asleep. Kept awake, a trigger and a body resting in
    // it go on giving contacts, and so OnTriggerStay.
    b.object->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void PhysicsWorld::RemoveObject(ColliderBinding& b) {
    if (!b.inWorld) return;
    world_->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

void PhysicsWorld::AddBody(BodyBinding& b) {
    if (b.inWorld) return;
    b.body->setUserPointer(&b.tag);
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Set after the body is added, because Bullet may put a body to sleep while adding it.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void PhysicsWorld::RemoveBody(BodyBinding& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Empties the body's compound and leaves the body out of the world; the next SyncBody fills the
// compound and adds the body again. Call it before a child's shape is rebuilt or freed, since the
// compound points straight at it. Does nothing before the first SyncBody has made the compound.
void PhysicsWorld::ClearCompound(Rigidbody* body) {
    BodyBinding& b = *body->binding_;
    if (!b.compound) return;
    // Out of the world while its shape changes, so that no pair keeps a stale algorithm.
    RemoveBody(b);
    // Taken from the end, so that no remaining child has to change its index.
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (const auto& child : b.children) {
        if (child.collider->binding_) child.collider->binding_->owner = nullptr;
    }
    b.children.clear();
    // Forces a rebuild even when the wanted list turns out equal to the old one, as it does when a
    // child's shape was rebuilt in the same place or when both lists are empty.
    b.compoundValid = false;
}

// Three passes in a fixed order: the wanted lists are emptied, the colliders enter themselves in
// the list of their body, and the bodies compare the list with what their compound holds. A body
// synced before its colliders would see an empty list and drop its shapes.
void PhysicsWorld::Sync() {
    for (Rigidbody* rb : bodies_)
        rb->binding_->wanted.clear();
    for (size_t i = 0; i < colliders_.size(); ++i)
        SyncCollider(colliders_[i]);
    for (Rigidbody* rb : bodies_)
        SyncBody(rb);
}

// Brings one collider up to date: rebuilds its shape if the spec changed, then either enters it in
// its body's wanted list or keeps a Bullet object of its own in step with its tag and pose. It can
// move between the two at any sync, for instance when `isTrigger` is switched.
void PhysicsWorld::SyncCollider(Collider* collider) {
    ColliderBinding& b = *collider->binding_;
    Transform* t = collider->transform();
    Vector3 position = t->position();
    Quaternion rotation = t->rotation();
    ShapeSpec spec = collider->Spec(t->lossyScale());

    // The world scale is part of what Spec sees, so scaling a mesh collider's object changes the
    // spec and rebuilds the shape, while moving or turning it does not.
    if (!b.specBuilt || !(spec == b.spec)) {
        if (b.owner) ClearCompound(b.owner);
        RemoveObject(b);
        // The spec carries a bare mesh pointer, so the shared owner is handed over beside it.
        std::shared_ptr<const MeshData> mesh;
        if (auto* mc = dynamic_cast<MeshCollider*>(collider)) mesh = mc->sharedMesh;
        std::string error;
        b.shape.Rebuild(spec, std::move(mesh), error);
        if (!error.empty())
            Debug::LogError("MeshCollider of '" + collider->gameObject()->name +
                            "' builds nothing: " + error);
        // The new shape may be null here. The object is out of the world by now, and the check
        // below keeps it out.
        if (b.object) b.object->setCollisionShape(b.shape.get());
        b.spec = spec;
        // Set even when nothing could be built, so a bad mesh is logged once and not tried again
        // until the spec changes.
        b.specBuilt = true;
        b.posed = false;
    }
    if (!b.shape) {
        RemoveObject(b);
        return;
    }

    Rigidbody* rb = bodies_.empty() ? nullptr : LiveBodyOf(collider->gameObject());
    // A compound takes solid convex shapes from the body's very own object. A box on the same
    // object as the body joins it; the same box on a child object, as a trigger, or a concave mesh
    // becomes a separate kinematic object that follows its transform.
    bool inCompound =
        rb && rb->gameObject() == collider->gameObject() && !collider->isTrigger && spec.IsConvex();
    if (inCompound) {
        RemoveObject(b);
        b.tag = {};
        // The offset is enough as a local pose, because the collider and the body share one object
        // and so one frame.
        rb->binding_->wanted.push_back({collider, b.shape.get(), spec.offset});
        return;
    }
    // Reached by a collider that stands on its own; if a compound still held it, it would be hit
    // twice.
    if (b.owner) ClearCompound(b.owner);

    ObjectTag tag;
    tag.collider = collider;
    tag.body = rb;
    // Kinematic even under a dynamic body, since this object is moved by its transform and not by
    // the solver.
    tag.motion = rb ? Motion::Kinematic : Motion::Static;
    tag.trigger = collider->isTrigger;
    tag.plane = spec.kind == ShapeSpec::Kind::Plane;
    if (!b.object) {
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.shape.get());
    }
    // The object leaves the world before its tag changes, so that its pairs are filtered again
    // under the new tag when AddObject brings it back below.
    if (!(tag == b.tag)) {
        RemoveObject(b);
        b.tag = tag;
        int flags = b.object->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        // Bullet still finds the contacts of such an object, which ReportTriggers needs, but does
        // not push anything apart.
        if (tag.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b.object->setCollisionFlags(flags);
    }
    // The offset turns with the object: at position (1, 0, 0) without rotation, an offset of (0,
    // 2, 0) puts the shape at (1, 2, 0).
    Vector3 origin = position + rotation * spec.offset;
    bool moved = !b.posed || !(origin == b.origin) || !(rotation == b.rotation);
    if (moved) {
        btTransform pose(ToBt(rotation), ToBt(origin));
        b.object->setWorldTransform(pose);
        b.object->setInterpolationWorldTransform(pose);
        b.origin = origin;
        b.rotation = rotation;
        b.posed = true;
    }
    // Adding computes the bounding box from the pose just set. An object already in the world has
    // its box refreshed, so that a query between steps finds it at its new place.
    if (!b.inWorld)
        AddObject(b);
    else if (moved)
        world_->updateSingleAabb(b.object.get());
}

// Brings one rigid body up to date in an order that matters: shapes first, then mass and inertia,
// which depend on them, then the pose, and last the return to the world. Whatever changes shapes
// or mass takes the body out first and sets `readd`.
void PhysicsWorld::SyncBody(Rigidbody* rb) {
    BodyBinding& b = *rb->binding_;
    Transform* t = rb->transform();
    if (!b.body) {
        b.compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        // Otherwise Bullet would overwrite the body's gravity with the world's when the body is
        // added, and `useGravity` set to false would have no effect.
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.tag.body = rb;
    }
    bool readd = !b.inWorld;
    if (!b.compoundValid || b.wanted != b.children) {
        ClearCompound(rb);
        for (const auto& child : b.wanted) {
            b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(child.offset)),
                                      child.shape);
            child.collider->binding_->owner = rb;
        }
        b.children = b.wanted;
        b.compound->recalculateLocalAabb();
        b.body->setCollisionShape(b.compound.get());
        b.compoundValid = true;
        // New shapes mean a new inertia, so the mass properties have to be computed again below.
        b.propsSet = false;
        readd = true;
    }
    // Bullet cannot move a body of no mass by itself.
    float mass = std::max(rb->mass, 1e-7f);
    if (!b.propsSet || b.kinematic != rb->isKinematic || b.mass != mass ||
        b.freezeRotation != rb->freezeRotation) {
        // Out of the world while the motion type changes, since the pair filter judged its pairs
        // by the old one.
        RemoveBody(b);
        b.kinematic = rb->isKinematic;
        b.mass = mass;
        b.freezeRotation = rb->freezeRotation;
        int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.body->setMassProps(0, btVector3(0, 0, 0));
            // The component's velocities are cleared too, so a body switched back to dynamic
            // starts from rest.
            rb->velocity_ = rb->angularVelocity_ = Vector3::zero();
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            b.body->setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (mass * 0.1f);
            b.body->setMassProps(mass, inertia);
            // WriteBack stores the velocities in the component after each step, so a body whose
            // shapes or mass change keeps moving as before.
            b.body->setLinearVelocity(ToBt(rb->velocity_));
            b.body->setAngularVelocity(ToBt(rb->angularVelocity_));
        }
        b.body->updateInertiaTensor();
        b.body->setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
        b.tag.motion = b.kinematic ? Motion::Kinematic : Motion::Dynamic;
        b.propsSet = true;
        readd = true;
    }
    // Damping and gravity are set on each sync without re-adding the body, so changes to them and
    // to Physics::gravity count from the next step on.
    b.body->setDamping(std::clamp(rb->drag, 0.0f, 1.0f), std::clamp(rb->angularDrag, 0.0f, 1.0f));
    b.body->setGravity(rb->useGravity && !b.kinematic ? ToBt(Physics::gravity()) : btVector3(0, 0, 0));

    // A kinematic body follows its transform; a dynamic one is put where its transform was moved to.
    Vector3 position = t->position();
    Quaternion rotation = t->rotation();
    // Compared with the pose WriteBack last stored, so the simulation's own movement does not
    // count as a move from outside.
    bool moved = !b.posed || !(position == b.position) || !(rotation == b.rotation);
    if (moved) {
        btTransform pose(ToBt(rotation), ToBt(position));
        b.body->setWorldTransform(pose);
        // Both poses are set, or Bullet's interpolated one would stay behind at the old place.
        b.body->setInterpolationWorldTransform(pose);
        b.position = position;
        b.rotation = rotation;
        b.posed = true;
    }
    if (readd)
        AddBody(b);
    else if (moved)
        world_->updateSingleAabb(b.body.get());
    // Handed over once and cleared. Bullet adds it to the force it is collecting and drops that
    // sum after a step, so a force taken over by a query's sync still acts in the next step.
    if (!b.kinematic && !(rb->force_ == Vector3::zero())) {
        b.body->applyCentralForce(ToBt(rb->force_));
        rb->force_ = Vector3::zero();
    }
}

// Cuts frame time into fixed steps and carries the rest. With the default step of about 0.0167 s
// and nothing carried, a frame of 0.04 s runs 2 steps and keeps about 0.0067 s. A negative delta
// counts as zero. Step length and limit are read once, so a listener that changes them affects the
// next frame.
void PhysicsWorld::Advance(double deltaTime) {
    const double step = Physics::fixedDeltaTime();
    const int maxSteps = Physics::maxSubSteps();
    accumulator_ += std::max(0.0, deltaTime);
    ++busy_;
    int steps = 0;
    // The small tolerance lets a sum that rounding left just short of a step still run it; the
    // remainder can then fall slightly below zero, which is put back to zero below.
    while (accumulator_ + 1e-9 >= step && steps < maxSteps) {
        accumulator_ -= step;
        ++steps;
        StepOnce(static_cast<float>(step));
    }
    // A long stall does not make the next frames catch up.
    if (accumulator_ >= step) accumulator_ = std::fmod(accumulator_, step);
    if (accumulator_ < 0) accumulator_ = 0;
    --busy_;
    // This may destroy the world, so no member may be touched after it.
    ReleaseIfEmpty();
}

// Transforms are written before triggers are reported, so listeners see the poses that this step
// produced. What they change is picked up by the next Sync.
void PhysicsWorld::StepOnce(float seconds) {
    Sync();
    // With zero substeps Bullet runs a single step of the given length and does no cutting of its
    // own, which Advance has already done.
    world_->stepSimulation(seconds, 0, seconds);
    WriteBack();
    ReportTriggers();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        BodyBinding& b = *rb->binding_;
        // A kinematic body takes its pose from the transform, so nothing flows back.
        if (b.kinematic || !b.inWorld) continue;
        const btTransform& pose = b.body->getWorldTransform();
        Transform* t = rb->transform();
        t->SetPosition(FromBt(pose.getOrigin()));
        t->SetRotation(FromBt(pose.getRotation()));
        // Read back from the transform rather than taken from Bullet, because a trip through the
        // parent's frame can round the values. Any difference would look like a move at the next
        // sync and set the pose again.
        b.position = t->position();
        b.rotation = t->rotation();
        rb->velocity_ = FromBt(b.body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
    }
}

// Finds the collider behind a contact or ray hit. For a compound the index counts its children,
// which SyncBody adds in the same order as `children`. An index outside the list, such as -1 for a
// hit without shape data, can be resolved when there is a single child; with two or more the
// answer is null.
Collider* PhysicsWorld::ColliderOf(const ObjectTag& tag, int childIndex) const {
    if (tag.collider) return tag.collider;
    if (!tag.body || !tag.body->binding_) return nullptr;
    const auto& children = tag.body->binding_->children;
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= children.size())
        return children.size() == 1 ? children[0].collider : nullptr;
    return children[static_cast<size_t>(childIndex)].collider;
}

void PhysicsWorld::ReportTriggers() {
    std::map<OverlapKey, Overlap> now;
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const ObjectTag& t0 = TagOf(m->getBody0());
        const ObjectTag& t1 = TagOf(m->getBody1());
        if (!t0.trigger && !t1.trigger) continue;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            // Bullet also keeps points of shapes that are near but still apart. Touching, at
            // distance 0, counts as an overlap here.
            if (point.getDistance() > 0) continue;
            Collider* a = ColliderOf(t0, point.m_index0);
            Collider* b = ColliderOf(t1, point.m_index1);
            if (!a || !b || a == b) continue;
            // Ordered by ID, so a pair has the same key whichever side Bullet names first: 7 and 3
            // become (3, 7). Further contact points of the pair find the key taken and add
            // nothing.
            if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
            now.emplace(OverlapKey{a->GetInstanceID(), b->GetInstanceID()}, Overlap{a, b});
        }
    }

    enum class Kind { Enter, Stay, Exit };
    struct Report {
        Kind kind;
        Ref<Collider> a;
        Ref<Collider> b;
    };
    std::vector<Report> reports;
    // Exits are queued ahead of enters and stays, so listeners hear of pairs that ended before
    // those that began.
    for (const auto& [key, o] : overlaps_) {
        if (!now.count(key)) reports.push_back({Kind::Exit, o.a, o.b});
    }
    for (const auto& [key, o] : now) {
        reports.push_back({overlaps_.count(key) ? Kind::Stay : Kind::Enter, o.a, o.b});
    }
    // Stored before any listener runs, because a listener that removes a collider makes Remove
    // erase its pairs from `overlaps_`.
    overlaps_ = std::move(now);

    // Listeners may disable, deactivate or destroy anything: every step re-checks what is left.
    auto deliver = [](Kind kind, Collider& self, const Ref<Collider>& other) {
        // The listeners are gathered up front as Refs, and `self` is not used after that, so a
        // callback may destroy it or alter its object's components during the loop.
        for (const Ref<Component>& ref : ListenersOf(self)) {
            Component* c = ref.Get();
            Collider* o = other.Get();
            if (!c || !o || !c->isActiveAndEnabled()) continue;
            auto* listener = dynamic_cast<TriggerListener*>(c);
            switch (kind) {
                case Kind::Enter:
                    listener->OnTriggerEnter(*o);
                    break;
                case Kind::Stay:
                    listener->OnTriggerStay(*o);
                    break;
                case Kind::Exit:
                    listener->OnTriggerExit(*o);
                    break;
            }
        }
    };
    // Both sides hear of the pair, each being told of the other. The first delivery can remove
    // either of them, hence the second check.
    for (const Report& r : reports) {
        // Exits are for pairs that are still in the world; others ended when a side left it.
        auto present = [](const Ref<Collider>& c) { return c.Get() && c.Get()->binding_; };
        if (!present(r.a) || !present(r.b)) continue;
        deliver(r.kind, *r.a.Get(), r.b);
        if (!present(r.a) || !present(r.b)) continue;
        deliver(r.kind, *r.b.Get(), r.a);
    }
}

// Traces the ray through Bullet for all shapes but planes, tests planes by formula, and merges
// both into one list with one entry per collider. Both parts give the distance as a fraction of
// the same `length`, which makes them comparable.
std::vector<RaycastHit> PhysicsWorld::Cast(Vector3 origin, Vector3 direction, float maxDistance,
                                           int layerMask, bool closestOnly) {
    std::vector<RaycastHit> hits;
    Vector3 dir = direction.normalized();
    // Written as a negated comparison, so that a NaN distance is turned away as well.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return hits;
    // An infinite distance becomes finite here, as Bullet needs an end point for the ray.
    float length = std::min(maxDistance, Physics::kMaxRayLength);
    bool hitTriggers = Physics::queriesHitTriggers();
    Sync();

    struct Found {
        Collider* collider;
        float fraction;
        Vector3 normal;
    };
    std::vector<Found> found;
    // Keeps the nearest hit of each collider, since a ray can cross many triangles of one mesh.
    auto note = [&found](Collider* c, float fraction, Vector3 normal) {
        for (Found& f : found) {
            if (f.collider != c) continue;
            if (fraction < f.fraction) f = {c, fraction, normal};
            return;
        }
        found.push_back({c, fraction, normal});
    };

    struct Callback : btCollisionWorld::RayResultCallback {
        const PhysicsWorld* world;
        int mask;
        bool triggers;
        bool closest;
        std::function<void(Collider*, float, Vector3)> note;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectTag& tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (tag.plane) return false;  // planes are met exactly below
            if (tag.trigger && !triggers) return false;
            if (tag.collider) return LayerAllowed(tag.collider, mask);
            // The colliders in a compound sit on the body's own object, so the body's layer is
            // theirs too.
            return tag.body && LayerAllowed(tag.body, mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const ObjectTag& tag = TagOf(r.m_collisionObject);
            // For a compound Bullet puts the child's index in this field. For a mesh it is a
            // triangle, but a mesh has its own object and ColliderOf then ignores the index.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = world->ColliderOf(tag, child);
            // An unchanged fraction tells Bullet to go on as if this hit had not been there.
            if (!c) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            note(c, r.m_hitFraction, FromBt(n));
            m_collisionObject = r.m_collisionObject;
            // For the nearest hit the ray is shortened, so Bullet can pass over what lies behind
            // it. For all hits it keeps its full length, or farther colliders would be lost.
            if (closest && r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
    } callback;
    callback.world = this;
    callback.mask = layerMask;
    callback.triggers = hitTriggers;
    callback.closest = closestOnly;
    callback.note = note;
    // Bullet's default ray test against convex shapes (the subsimplex cast) is approximate: on a
    // thin box, such as a found floor plane's 2 cm slab, it reports hits far off the box (hundreds
    // of metres on along a long ray) and misses rays that cross it. The GJK cast is exact.
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(ToBt(origin), ToBt(origin + dir * length), callback);

    for (Collider* c : colliders_) {
        const ColliderBinding& b = *c->binding_;
        if (!b.inWorld || !b.tag.plane || !LayerAllowed(c, layerMask) || (c->isTrigger && !hitTriggers))
            continue;
        Vector3 n = b.rotation * Vector3::up();
        float facing = Vector3::Dot(dir, n);
        // A ray almost parallel to the plane is taken as a miss, which also avoids dividing by
        // nearly zero.
        if (std::fabs(facing) < 1e-7f) continue;
        // Takes off the offset that SyncCollider added, which gives the object's own position.
        Vector3 onPlane = b.origin - b.rotation * b.spec.offset;
        // From (0, 5, 0) straight down onto a level plane at height 0, `facing` is -1 and the dot
        // product is -5, so the distance is 5.
        float distance = Vector3::Dot(onPlane - origin, n) / facing;
        if (distance < 0 || distance > length) continue;
        // The normal is turned against the ray, so a plane can be hit from either side.
        note(c, distance / length, facing < 0 ? n : -n);
    }

    hits.reserve(found.size());
    for (const Found& f : found) {
        RaycastHit hit;
        hit.distance = f.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = f.normal.normalized();
        hit.collider = f.collider;
        hits.push_back(std::move(hit));
    }
    // Equal distances are ordered by instance ID, so the result does not depend on the order in
    // which Bullet reports hits.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
    if (closestOnly && hits.size() > 1) hits.resize(1);
    return hits;
}

// Reads the world as it stands; callers run Sync first. A collider merged into a compound has no
// object of its own in the world and gets an empty list.
std::vector<ColliderOverlap> PhysicsWorld::Overlaps(const Collider& collider, float minDepth, int layerMask) {
    std::vector<ColliderOverlap> out;
    const ColliderBinding* own = collider.binding_.get();
    if (!own || !own->inWorld || !own->object || own->owner) return out;

    struct Callback : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* self = nullptr;
        const Collider* selfCollider = nullptr;
        int mask = 0;
        std::vector<ColliderOverlap>* found = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self) return false;
            const ObjectTag& tag = TagOf(o);
            // A collider under a body carries that body in its tag, so neither the body's compound
            // nor its other colliders are reported.
            if (tag.body && tag.body == TagOf(self).body) return false;
            if (tag.collider) return LayerAllowed(tag.collider, mask);
            return tag.body != nullptr;  // a body's colliders are checked one by one below
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet gives penetration as a negative distance: -0.03 is a depth of 0.03. Touching
            // and merely near points are dropped.
            const float depth = -point.getDistance();
            if (depth <= 0) return 0;
            // The normal on B points from B towards A: A comes free along it, B against it.
            const bool selfIsA = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = world->ColliderOf(TagOf(other), selfIsA ? index1 : index0);
            if (!c || c == selfCollider || !LayerAllowed(c, mask)) return 0;
            const Vector3 way = FromBt(point.m_normalWorldOnB) * (selfIsA ? 1.0f : -1.0f);
            for (ColliderOverlap& f : *found) {
                if (f.collider != c) continue;
                // The direction is replaced along with the depth, so the two come from the same
                // contact point.
                if (depth > f.depth) f = {c, depth, way};
                return 0;
            }
            found->push_back({c, depth, way});
            return 0;
        }
    } callback;
    callback.world = this;
    callback.self = own->object.get();
    callback.selfCollider = &collider;
    callback.mask = layerMask;
    callback.found = &out;
    world_->contactTest(own->object.get(), callback);

    // Filtered after all points are in, so it is the deepest point of each collider that counts. A
    // depth equal to `minDepth` is dropped.
    std::erase_if(out, [minDepth](const ColliderOverlap& o) { return o.depth <= minDepth; });
    std::sort(out.begin(), out.end(), [](const ColliderOverlap& x, const ColliderOverlap& y) {
        if (x.depth != y.depth) return x.depth > y.depth;
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
    return out;
}

// Counts Bullet objects, not components: a body whose compound holds three colliders counts as
// one.
int PhysicsWorld::bulletObjectCount() const {
    return world_->getNumCollisionObjects();
}

}  // namespace platform
