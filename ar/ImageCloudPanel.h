#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/Button.h"
#include "ui/BasePanel.h"

namespace furnish {

// The picture-recognition mode's panel over the camera picture: the search hint, and a back
// button that returns to the furniture scene and its scan panel.
class ImageCloudPanel : public BasePanel {
public:
    platform::Ref<platform::Button> HideBt;
    platform::Ref<platform::GameObject> HintText;

    void Show() override;
    // The base panel's Hide; once the panel has been shown, also the way back to "Slam". The
    // hidden panel takes no touches, so one press starts one return.
    void Hide() override;
    // Enters the mode from the furniture scene: starts loading "ImageCloud", hides the game
    // panel and shows this panel (the toolbar's picture-recognition button, once confirmed).
    // False, with nothing changed, when the scene is not registered.
    static bool Enter();

protected:
    void Init() override;

private:
    static platform::Routine LoadSlamScene(platform::Ref<furnish::ImageCloudPanel> self);
};

}  // namespace furnish
