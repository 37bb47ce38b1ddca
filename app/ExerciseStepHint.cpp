/*
 * Derives the step line anew each frame from ModuleManager's current module and next index,
 * keeping no state of its own.
 */
#include "app/ExerciseStepHint.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/widgets/Text.h"
#include "training/ModuleManager.h"

namespace furnish {

void ExerciseStepHint::Update() {
    if (!StepText) return;
    ModuleManager* manager = ModuleManager::Instance();
    if (!manager) return;
    BaseModule* current = manager->CurrentModule.Get();
    std::string text;
    if (!current) {
        text = StartText;
    } else if (current->isOver && manager->NextIndex >= static_cast<int>(manager->CurrentModules.size())) {
        // A finished step in mid-chain does not come here; it keeps its numbered line until the
        // next module becomes current.
        text = DoneText;
    } else {
        int number = 0;
        for (size_t i = 0; i < manager->CurrentModules.size(); ++i)
            if (manager->CurrentModules[i].Get() == current) number = static_cast<int>(i) + 1;
        // The module at index 2 of 5 reads "第 3 / 5 步" and its object's name; a module not in the
        // list would show 0.
        text = "第 " + std::to_string(number) + " / " + std::to_string(manager->CurrentModules.size()) +
               " 步  " + current->gameObject()->name;
    }
    if (StepText->text() != text) StepText->SetText(text);
}

}  // namespace furnish
