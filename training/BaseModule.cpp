/*
 * Runs one exercise step: entry marks its objects, and leaving undoes the marks. While the module
 * is active, Update calls ConditionTrigger before it asks ConditionForOver, so a module that sets
 * isOver there moves on in the same frame.
 */
#include "training/BaseModule.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "training/ModuleManager.h"
#include "training/THManager.h"

namespace furnish {

void BaseModule::Update() {
    if (!isActive) return;
    if (isUpdate) ConditionTrigger();
    if (ConditionForOver()) {
        // A finished last module stays current and keeps asking, which does nothing.
        if (ModuleManager* manager = ModuleManager::Instance()) manager->NextModule();
    }
}

void BaseModule::DoBeforeEnter() {
    THManager* th = THManager::Instance();
    if (th) {
        for (const auto& go : HighLightObjects)
            th->HighlightObject(go.Get());
        for (const auto& go : TransparentObjects)
            th->SetSneakAlpha(go.Get());
    }
    platform::Debug::Log("进入" + gameObject()->name);
}

void BaseModule::DoBeforeOver() {
    THManager* th = THManager::Instance();
    if (!th) return;
    for (const auto& go : HighLightObjects)
        th->HighlightCancel(go.Get());
    for (const auto& go : TransparentObjects)
        th->RestoreAlphaAllChild(go.Get());
}

platform::RoutineHandle BaseModule::Over(float Time) {
    // Keeps ConditionTrigger from starting another wait on each frame until the time is up;
    // ConditionForOver is still asked.
    isUpdate = false;
    return StartRoutine(OverAfter(platform::Ref<BaseModule>(this), Time));
}

platform::Routine BaseModule::OverAfter(platform::Ref<BaseModule> self, float seconds) {
    co_await platform::WaitForSeconds{seconds};
    // The module may have been destroyed during the wait.
    if (self) self->isOver = true;
}

}  // namespace furnish
