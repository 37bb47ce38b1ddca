#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "training/BaseModule.h"

namespace furnish {

// The step that installs one component: on entry it finds the component's ghost in the
// assembled set and lets the grab manager make the ghost flash and the loose part touchable;
// it is finished once the ghost has been deactivated, which fitting the part does.
class BaseMod_Install : public BaseModule {
public:
    std::string ComponentName;
    platform::Ref<platform::GameObject> Component;

    void DoBeforeEnter() override;
    void ConditionTrigger() override;
};

}  // namespace furnish
