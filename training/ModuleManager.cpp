/*
 * Walks through CurrentModules: the F key calls NextModule, which picks the module at NextIndex
 * and leaves the swap to ChangeModule.
 */
#include "training/ModuleManager.h"

#include "platform/engine/Input.h"

namespace furnish {

void ModuleManager::Update() {
    if (!CurrentModules.empty() && platform::Input::GetKeyDown(platform::KeyCode::F)) NextModule();
}

void ModuleManager::NextModule() {
    // Past the end nothing changes, so the last module entered stays active.
    if (NextIndex < 0 || NextIndex >= static_cast<int>(CurrentModules.size())) return;
    const BaseModule* next = CurrentModules[static_cast<size_t>(NextIndex)].Get();
    if (!next) {
        // A module that is gone is skipped over, as a value no module has would be.
        ++NextIndex;
        // The skip uses up the call: with a gone module at index 1, this press only raises
        // NextIndex to 2.
        return;
    }
    ChangeModule(next->Module);
}

void ModuleManager::ChangeModule(furnish::Module module) {
    BaseModule* found = nullptr;
    for (const auto& m : CurrentModules) {
        if (m && m->Module == module) {
            found = m.Get();
            break;
        }
    }
    if (found) {
        // The old module is closed before the new one's DoBeforeEnter runs.
        if (BaseModule* current = CurrentModule.Get()) {
            current->isActive = false;
            current->DoBeforeOver();
        }
        CurrentModule = found;
        found->DoBeforeEnter();
        found->isActive = true;
    }
    ++NextIndex;
}

}  // namespace furnish
