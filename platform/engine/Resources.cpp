/*
 * Passes each call to the engine returned by Engine::Get(), so the class itself keeps no
 * templates; Register moves the name and builder on, while the lookups only borrow the name.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/Engine.h"

namespace platform {

void Resources::Register(std::string name, Builder build) {
    Engine::Get().RegisterResource(std::move(name), std::move(build));
}
bool Resources::Exists(std::string_view name) {
    return Engine::Get().HasResource(name);
}
GameObject* Resources::Instantiate(std::string_view name, Transform* parent) {
    return Engine::Get().InstantiateResource(name, parent);
}
GameObject* Resources::Load(std::string_view name) {
    return Engine::Get().LoadResource(name);
}

}  // namespace platform
