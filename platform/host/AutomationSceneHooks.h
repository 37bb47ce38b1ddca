#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A piece standing in the AR room as the automation driver sees it: its model, world position
// (metres) and world rotation angles (degrees).
struct AutomationPiece {
    std::string modelId;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float eulerAngles[3] = {0.0f, 0.0f, 0.0f};
};

// What the automation driver needs from the AR scene: the pieces now standing in the room, in
// placing order, and placing one more. Until the app hands one over, the scene commands fail
// with a message saying so.
class AutomationSceneHooks {
public:
    virtual ~AutomationSceneHooks() = default;
    virtual std::vector<AutomationPiece> Pieces() const = 0;
    // Stands a piece of an already loaded model on the floor at (x, z), turned `yaw` degrees;
    // an empty text when it stands there, else why not.
    virtual std::string Place(std::string_view modelId, float x, float z, float yaw) = 0;
};

}  // namespace platform
