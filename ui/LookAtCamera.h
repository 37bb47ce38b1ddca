#pragma once

#include "platform/engine/Component.h"

namespace furnish {

// Keeps its object's forward axis pointing at the main camera.
class LookAtCamera : public platform::Component {
public:
    void Update() override;
};

}  // namespace furnish
