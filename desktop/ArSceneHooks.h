#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/AutomationSceneHooks.h"

namespace furnish {

// The automation driver's view of the AR room: the placement controller's pieces, and placing
// one more of a model the catalogue has loaded.
class ArSceneHooks : public platform::AutomationSceneHooks {
public:
    std::vector<platform::AutomationPiece> Pieces() const override;
    std::string Place(std::string_view modelId, float x, float z, float yaw) override;
};

}  // namespace furnish
