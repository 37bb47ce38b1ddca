/*
 * Looks up the named ghost on entry, then polls until it is inactive.
 */
#include "training/BaseMod_Install.h"

#include "platform/engine/GameObject.h"
#include "training/GrabManager.h"

namespace furnish {

void BaseMod_Install::DoBeforeEnter() {
    BaseModule::DoBeforeEnter();
    GrabManager* grab = GrabManager::Instance();
    if (!grab) return;
    platform::Transform* ghost = grab->Obj_Pack ? grab->Obj_Pack->Find(ComponentName) : nullptr;
    Component = ghost ? ghost->gameObject() : nullptr;
    grab->ActiveComponent(ComponentName);
}

void BaseMod_Install::ConditionTrigger() {
    // A deactivated ancestor counts as well; if no ghost was found, isOver stays untouched.
    if (Component && !Component->ActiveInHierarchy()) isOver = true;
}

}  // namespace furnish
