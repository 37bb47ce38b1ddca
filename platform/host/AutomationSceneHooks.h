#pragma once

#include <string>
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
// placing order. Until the app hands one over, the scene commands fail with a message saying so.
class AutomationSceneHooks {
public:
    virtual ~AutomationSceneHooks() = default;
    virtual std::vector<AutomationPiece> Pieces() const = 0;
};

}  // namespace platform
