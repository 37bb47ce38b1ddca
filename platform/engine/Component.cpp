/*
 * The component's side of the engine: calls are passed on to the running Engine and its routine
 * scheduler, with this component as the owner.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {

Transform* Component::transform() const {
    return gameObject_->transform();
}

void Component::SetEnabled(bool enabled) {
    Engine::Get().SetEnabled(this, enabled);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return {};
    // During destruction OnDisable runs while the object still counts as active, so destroying_ is
    // tested as well.
    if (destroying_ || !gameObject_->ActiveInHierarchy()) {
        Debug::LogError("Routine couldn't be started because the game object '" + gameObject_->name +
                        "' is inactive");
        return {};
    }
    return Engine::Get().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Component::StopAllRoutines() {
    Engine::Get().routines().StopAll(this);
}

std::unique_ptr<Component> Component::Clone() const {
    // Without a cloner the result is null, which Instantiate reports and skips.
    return cloner_ ? cloner_(*this) : nullptr;
}

}  // namespace platform
