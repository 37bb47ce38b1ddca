#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class GamePanel;
class ImageCloudPanel;
class ScanPanel;

// The scan, game and picture-recognition panels of the first scene, built below the panel manager's root.
// Objects are named after the fields that refer to them.
class ArScreens {
public:
    static ScanPanel* BuildScanPanel(platform::Transform* uiRoot);
    static GamePanel* BuildGamePanel(platform::Transform* uiRoot);
    static ImageCloudPanel* BuildImageCloudPanel(platform::Transform* uiRoot);
    // The search hint of the picture-recognition mode.
    static constexpr const char* ImageCloudHint = "请将相机对准家居卡片";
};

}  // namespace furnish
