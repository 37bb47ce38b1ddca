#pragma once

#include <vector>

#include "platform/host/AutomationSceneHooks.h"

namespace furnish {

// The automation driver's view of the AR room: the placement controller's pieces.
class ArSceneHooks : public platform::AutomationSceneHooks {
public:
    std::vector<platform::AutomationPiece> Pieces() const override;
};

}  // namespace furnish
