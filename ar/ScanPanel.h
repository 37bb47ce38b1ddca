#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "ui/BasePanel.h"

namespace furnish {

// The panel over the camera picture while the user looks for the floor: showing it starts a
// scan, a tap prompt appears while the guide grid has found a floor, and the first tap there
// hands over to the game panel. Its button leaves the app after a confirmation.
class ScanPanel : public BasePanel {
public:
    static constexpr const char* QuitQuestion = "是否退出程序？";

    platform::Ref<platform::GameObject> TouchLogo;
    platform::Ref<platform::Button> QuitBt;

    // The base panel's Show, then a new scan: the room is cleared.
    void Show() override;
    // Hides this panel and shows the game panel.
    void GameMod();
    void Update() override;

protected:
    void Init() override;
};

}  // namespace furnish
