#pragma once

#include "platform/engine/Ref.h"
#include "training/BaseModule.h"

namespace furnish {

class AreaDetecte;

// The step of carrying something into a catch area (a tool back to its tray): it is finished
// once the area holds an object, after the area has had `SettleSeconds` to pull it into place.
class BaseMod_Carry : public BaseModule {
public:
    platform::Ref<AreaDetecte> Area;
    float SettleSeconds = 1.0f;

    void ConditionTrigger() override;
};

}  // namespace furnish
