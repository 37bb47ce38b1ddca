#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/xr/AROcclusionManager.h"

namespace furnish {

// Keeps the AR framework's occlusion as the customer's switch (FeatureSwitches::Occlusion) has
// it, from frame to frame: on, the pieces hide behind the room's walls and furniture; off, they
// are drawn whole over the camera picture.
class OcclusionSwitch : public platform::Component {
public:
    platform::Ref<platform::AROcclusionManager> Manager;

    void Update() override;
};

}  // namespace furnish
