#pragma once

namespace platform {

class Collider;

// Implemented by components that want trigger reports, next to their Component base:
//     class AreaDetecte : public MonoBehaviour, public platform::TriggerListener { ... };
// Reports go to the active and enabled listeners on the trigger's object and on the other
// collider's object (and on the objects of their rigid bodies, when those differ), once per
// physics step: Enter on the first step of an overlap, Stay on each later step, Exit on the first
// step without it. A pair only reports when at least one of the two colliders belongs to a
// Rigidbody (kinematic counts). A collider that leaves the world (disabled, deactivated,
// destroyed) ends its overlaps without an Exit.
class TriggerListener {
public:
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

protected:
    TriggerListener() = default;
    TriggerListener(const TriggerListener&) = default;
    TriggerListener& operator=(const TriggerListener&) = default;
    virtual ~TriggerListener() = default;
};

}  // namespace platform
