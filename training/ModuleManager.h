#pragma once

#include <vector>

#include "platform/engine/Ref.h"
#include "training/BaseModule.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// Runs an exercise's chain of modules, one at a time, in the order of CurrentModules. Nothing
// starts by itself: the first F key press (or a call from outside) enters the first module, and
// each F press skips to the next one.
class ModuleManager : public MonoSingleton<ModuleManager> {
public:
    platform::Ref<BaseModule> CurrentModule;
    std::vector<platform::Ref<BaseModule>> CurrentModules;
    int NextIndex = 0;

    void Update() override;

    // Enters the module at NextIndex, if there is one.
    void NextModule();
    // Leaves the current module and enters the first module of the chain with that value; moves
    // NextIndex on in any case.
    void ChangeModule(furnish::Module module);
};

}  // namespace furnish
