#include "ar/ScanPanel.h"

#include "ar/GamePanel.h"
#include "ar/HostActivity.h"
#include "ar/SlamControl.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/widgets/EventSystem.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

void ScanPanel::Init() {
    if (!QuitBt) return;
    QuitBt->onClick.AddListener([] {
        MobileManager* mobile = MobileManager::Instance();
        if (!mobile) return;
        mobile->OnMessageTwoButtonDialog(
            QuitQuestion,
            [] {
                HostActivity::Call("ExitGame");
                platform::Application::Quit();
            },
            [] {}, "确定", "取消");
    });
}

void ScanPanel::Show() {
    BasePanel::Show();
    if (SlamControl* control = SlamControl::Instance()) control->InitScan();
}

void ScanPanel::Update() {
    platform::GameObject* logo = TouchLogo.Get();
    if (!logo) return;
    SlamControl* control = SlamControl::Instance();
    const bool found = control && control->GuideGrid && control->GuideGrid->gameObject()->ActiveInHierarchy();
    if (logo->activeSelf() != found) logo->SetActive(found);
    // Only the panel on screen hands over: the grid stays up for one more frame after the tap,
    // and a hidden scan panel must not show the game panel a second time.
    if (!found || !isShow || platform::Input::touchCount() == 0) return;
    const platform::EventSystem* events = platform::EventSystem::current();
    if (events && events->IsPointerOverGameObject()) return;
    GameMod();
}

void ScanPanel::GameMod() {
    Hide();
    if (UIManager* manager = UIManager::Instance()) {
        if (GamePanel* game = manager->GetPanel<GamePanel>(false, false)) game->Show();
    }
}

}  // namespace furnish
