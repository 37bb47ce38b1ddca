#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class GamePanel;
class ScanPanel;

// The scan and game panels of the first scene, built below the panel manager's root. Objects are
// named after the fields that refer to them.
class ArScreens {
public:
    static ScanPanel* BuildScanPanel(platform::Transform* uiRoot);
    static GamePanel* BuildGamePanel(platform::Transform* uiRoot);
};

}  // namespace furnish
