/*
 * Gives every object an id and a shared block that weak handles use to learn whether it is still
 * alive, and passes lifetime requests on to the Engine.
 */
#include "platform/engine/Object.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/Engine.h"

namespace platform {

namespace {
int nextInstanceId = 1;
}

namespace detail {

// Reads a member through the pointer, so object must not be null.
const std::shared_ptr<RefBlock>& BlockOf(const Object* object) {
    return object->block_;
}

void DeadRefAccess() {
    std::fputs("fatal: a handle to a destroyed object was dereferenced\n", stderr);
    std::abort();
}

}  // namespace detail

Object::Object() : block_(std::make_shared<RefBlock>()), instanceId_(nextInstanceId++) {
    block_->object = this;
}

Object::Object(const Object& other)
    : name(other.name), block_(std::make_shared<RefBlock>()), instanceId_(nextInstanceId++) {
    // The copy gets its own block; sharing one would tie handles on the original to the copy's
    // lifetime.
    block_->object = this;
}

Object::~Object() {
    // Handles keep the block alive through shared ownership and see null from here on.
    block_->object = nullptr;
}

void Object::Destroy(Object* object, float delay) {
    Engine::Get().Destroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
    Engine::Get().DestroyImmediate(object);
}

GameObject* Object::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return Engine::Get().Instantiate(original, parent, worldPositionStays);
}

void Object::DontDestroyOnLoad(Object* object) {
    Engine::Get().DontDestroyOnLoad(object);
}

}  // namespace platform
