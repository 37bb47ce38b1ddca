#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {

class GameObject;
class Transform;

// A part of a scene object with the engine's lifecycle steps. The engine calls, for each
// component: Awake when its object is first active; OnEnable/OnDisable whenever it becomes
// active-and-enabled or stops being so; Start once, at the start of the first frame in which it
// is active and enabled; Update and LateUpdate every frame while it is; OnDestroy when it is
// destroyed after having been awake. The steps are public so that the engine can tell which a
// class overrides (only those get called per frame); a class may override them as protected.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Starts a routine owned by this component; it runs at once up to its first wait. It is
    // stopped, without resuming, when this component is destroyed or its object deactivated.
    // Starting on an inactive object logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // A copy for Instantiate. The default copy-constructs the component's own class; a class
    // that cannot be copied that way overrides this (or Instantiate skips it with an error).
    virtual std::unique_ptr<Component> Clone() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component() = default;
    // Copies the enabled flag; the copy gets its own identity and lifecycle.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;
    uint64_t serial_ = 0;
    int32_t updateSlot_ = -1;
    int32_t lateUpdateSlot_ = -1;
    int32_t registrySlot_ = -1;
    int32_t routineCount_ = 0;
    bool enabled_ = true;
    bool live_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool wantsUpdate_ = false;
    bool wantsLateUpdate_ = false;
    bool destroying_ = false;
};

}  // namespace platform
