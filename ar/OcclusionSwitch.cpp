/*
 * Polls the switch each frame and touches the occlusion manager only when its enabled state
 * differs.
 */
#include "ar/OcclusionSwitch.h"

#include "ui/FeatureSwitches.h"

namespace furnish {

void OcclusionSwitch::Update() {
    platform::AROcclusionManager* manager = Manager.Get();
    if (!manager) return;
    const bool on = FeatureSwitches::Occlusion.On();
    if (manager->enabled() != on) manager->SetEnabled(on);
}

}  // namespace furnish
