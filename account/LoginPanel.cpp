/*
 * Sets up the windows of the sign-in panel, opens the user agreement and brings the panel back to
 * its sign-in form. Start links the three forms to the panel, then initialises and hides each
 * window, and shows the sign-in form last. The agreement's text is held by the service manager:
 * OpenProtocol shows the page at once if the text is there, and otherwise fetches it and checks
 * again when the answer arrives.
 */
#include "account/LoginPanel.h"

#include "account/ForgetPasswordWindow.h"
#include "account/FormMessage.h"
#include "account/LoginWindow.h"
#include "account/OtherPanel.h"
#include "account/RegisterWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/CanvasGroup.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

void LoginPanel::Start() {
    BasePanel::Start();
    // The forms reach one another and the status line through this link, so it is set before any
    // window is initialised or shown.
    if (ForgetPasswordWindow) ForgetPasswordWindow->LoginPanel = this;
    if (RegisterWindow) RegisterWindow->LoginPanel = this;
    if (LoginWindow) LoginWindow->LoginPanel = this;
    for (const auto& window : AllWindows) {
        if (!window) continue;
        window->Init();
        window->Hide();
    }
    if (LoginWindow) LoginWindow->Show();
    if (ProtocolBt) {
        platform::Ref<furnish::LoginPanel> self(this);
        ProtocolBt->onClick.AddListener([self] {
            if (self) self->OpenProtocol();
        });
    }
}

namespace {

bool HasProtocol(const WWWManager* manager) {
    // Five characters or fewer count as no agreement. Code points are counted, not bytes: five
    // Chinese characters take 15 bytes and are still too short.
    return manager && FormMessage::CharacterCount(manager->Protocol) > 5;
}

void ShowProtocol() {
    if (UIManager* ui = UIManager::Instance())
        if (OtherPanel* other = ui->GetPanel<OtherPanel>(false, false)) other->ShowProtocolWindow();
}

}  // namespace

void LoginPanel::OpenProtocol() {
    WWWManager* manager = WWWManager::Instance();
    if (HasProtocol(manager)) return ShowProtocol();
    if (MobileManager* mobile = MobileManager::Instance()) mobile->ShowShortToast(ProtocolLoading);
    if (!manager) return;
    // The fetch at start may still run, or may have failed: fetch it (again), and open the page
    // when it arrives while the sign-in panel is still up.
    platform::Ref<furnish::LoginPanel> self(this);
    manager->FetchProtocol([self](WebResponds result) {
        // The text is tested again because a successful answer may still leave one too short to
        // show.
        if (result != WebResponds::Success || !self || !HasProtocol(WWWManager::Instance())) return;
        // Still up: not hidden by a sign-in that went on meanwhile.
        const platform::GameObject* panel = self->gameObject();
        if (panel->ActiveInHierarchy() && platform::CanvasGroup::BlocksRaycasts(panel)) ShowProtocol();
    });
}

void LoginPanel::Return() {
    for (const auto& window : AllWindows) {
        if (!window) continue;
        window->ClearData();
        window->Hide();
    }
    if (LoginWindow) LoginWindow->Show();
}

}  // namespace furnish
