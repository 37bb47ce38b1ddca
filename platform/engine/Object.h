#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Ref.h"

namespace platform {

class Component;
class GameObject;
class Transform;

namespace detail {
using ComponentMatcher = bool (*)(const Component*);
std::vector<Component*> FindComponents(std::type_index query, ComponentMatcher matches, bool includeInactive);
}  // namespace detail

// Base of scene objects and components: a name, an id, the block weak handles point at, and
// the object-wide operations (destroy, copy, survive scene loads, find by type).
class Object {
public:
    std::string name;

    virtual ~Object();
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }

    // Destroys at the end of the current frame (or after `delay` seconds). Destroying a scene
    // object destroys its components, its children and the routines started on them.
    static void Destroy(Object* object, float delay = 0.0f);
    // Destroys at once. Inside a routine of the destroyed object the routine's own frame is
    // released when it next suspends.
    static void DestroyImmediate(Object* object);
    // A copy of `original` with its components and children, placed under `parent` (keeping the
    // original's local pose) or, with no parent, at the original's world pose in the active
    // scene. Handles inside the copies that pointed into the copied subtree point at the
    // matching copies; handles to anything outside keep their target.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
    // The same for the object of a component; returns the matching component of the copy.
    template <class T>
    requires std::is_base_of_v<Component, T>
    static T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false);
    // Marks a root object (or the root object of a component) to survive scene loads.
    static void DontDestroyOnLoad(Object* object);

    // Live components of type T (or derived) of the loaded scenes, in creation order; by default
    // only those whose object is active in the hierarchy.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Component* c : detail::FindComponents(
                 typeid(T), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
                 includeInactive)) {
            out.push_back(dynamic_cast<T*>(c));
        }
        return out;
    }
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

protected:
    Object();
    // Copies the name only: a copy is a new object with its own identity.
    Object(const Object& other);

private:
    friend const std::shared_ptr<RefBlock>& detail::BlockOf(const Object* object);
    friend class Engine;

    std::shared_ptr<RefBlock> block_;
    int instanceId_;
};

}  // namespace platform
