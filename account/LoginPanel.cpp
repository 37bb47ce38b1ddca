#include "account/LoginPanel.h"

#include "account/ForgetPasswordWindow.h"
#include "account/FormMessage.h"
#include "account/LoginWindow.h"
#include "account/OtherPanel.h"
#include "account/RegisterWindow.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

void LoginPanel::Start() {
    BasePanel::Start();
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

void LoginPanel::OpenProtocol() {
    WWWManager* manager = WWWManager::Instance();
    // The agreement is fetched at start and may not have arrived yet.
    if (manager && FormMessage::CharacterCount(manager->Protocol) > 5) {
        if (UIManager* ui = UIManager::Instance())
            if (OtherPanel* other = ui->GetPanel<OtherPanel>(false, false)) other->ShowProtocolWindow();
        return;
    }
    if (MobileManager* mobile = MobileManager::Instance()) mobile->ShowShortToast(ProtocolLoading);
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
