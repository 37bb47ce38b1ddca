/*
 * Signs the user in with a stored token or with a typed number and password, then loads the AR
 * scene and hands over to the scan panel. Start takes the token path through GetTokenCallBack and
 * GetUserCallBack, while Login takes the typed path through LoginCallBack. Both lead to Loading on
 * success and to Fail on a refusal or a lost connection. The steps share the panel's status line
 * and the form's fade, which Fail and Loading put back when they finish.
 */
#include "account/LoginWindow.h"

#include "account/ForgetPasswordWindow.h"
#include "account/FormMessage.h"
#include "account/LoginPanel.h"
#include "account/RegisterWindow.h"
#include "ar/ScanPanel.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::Ref;

void LoginWindow::Init() {
    BaseUIWindow::Init();
    Ref<furnish::LoginWindow> self(this);
    if (ToRegisterBt)
        ToRegisterBt->onClick.AddListener([self] {
            if (!self) return;
            // This form hides before the other one is shown, so the two don't overlap.
            self->Hide();
            if (self->LoginPanel && self->LoginPanel->RegisterWindow)
                self->LoginPanel->RegisterWindow->Show();
        });
    if (ForgetBt)
        ForgetBt->onClick.AddListener([self] {
            if (!self) return;
            self->Hide();
            if (self->LoginPanel && self->LoginPanel->ForgetPasswordWindow)
                self->LoginPanel->ForgetPasswordWindow->Show();
        });
    if (LoginBt)
        LoginBt->onClick.AddListener([self] {
            if (self) self->Login();
        });
}

AlphaLerp* LoginWindow::Fade() {
    // The panel may show the form before the form's own first activation has taken its fade.
    if (!alphaLerp) alphaLerp = gameObject()->GetComponent<AlphaLerp>();
    return alphaLerp.Get();
}

void LoginWindow::Show() {
    BaseUIWindow::Show();
    // A sign-in may have left the form faded out, so showing the window also brings its fade back.
    if (AlphaLerp* fade = Fade()) fade->Show(true);
}

void LoginWindow::ClearData() {
    if (UsernameInput) UsernameInput->SetText("");
    if (PasswordInput) PasswordInput->SetText("");
    if (Hint) Hint->gameObject()->SetActive(false);
}

void LoginWindow::Start() {
    alphaLerp = gameObject()->GetComponent<AlphaLerp>();
    if (alphaLerp) alphaLerp->Show(false);
    // With no stored token the form simply stays visible and waits for the user to type.
    if (!platform::PlayerPrefs::HasKey(TokenKey)) return;
    WWWManager* manager = WWWManager::Instance();
    // Checked before the status line and the fade change, because only the answer to a request
    // puts them back.
    if (!manager) return;
    SetStatus(VerifyingText);
    // Nothing to type: the form goes at once and the status line shows on a clean page.
    if (alphaLerp) alphaLerp->Hide(false);
    Ref<furnish::LoginWindow> self(this);
    StartRoutine(manager->RefreshToken(platform::PlayerPrefs::GetString(TokenKey),
                                       [self](WebResponds responds, const std::string& token) {
                                           if (self) self->GetTokenCallBack(responds, token);
                                       }));
}

void LoginWindow::GetTokenCallBack(WebResponds responds, const std::string& token) {
    switch (responds) {
        case WebResponds::Success: {
            WWWManager* manager = WWWManager::Instance();
            if (!manager) return Fail(FormMessage::NetworkError);
            Ref<furnish::LoginWindow> self(this);
            // The refreshed token goes straight into the user request. This form writes a token to
            // the preferences only after the user record has been read as well.
            StartRoutine(manager->GetUserInfo(token, [self](WebResponds r, const std::string& text) {
                if (self) self->GetUserCallBack(r, text);
            }));
            return;
        }
        case WebResponds::Disconnect:
            // A lost connection says nothing about the token, so it stays stored for the next
            // start. A refusal below deletes it, and the next start then waits at the form.
            return Fail(FormMessage::NetworkError);
        case WebResponds::Fail:
            platform::PlayerPrefs::DeleteKey(TokenKey);
            return Fail(FormMessage::SignInExpired);
    }
}

void LoginWindow::GetUserCallBack(WebResponds responds, const std::string&) {
    switch (responds) {
        case WebResponds::Success:
            StartRoutine(Loading(Ref<furnish::LoginWindow>(this)));
            // What is stored is the token the manager holds now, not the text of this answer,
            // which goes unused.
            if (WWWManager* manager = WWWManager::Instance())
                platform::PlayerPrefs::SetString(TokenKey, manager->Token);
            return;
        case WebResponds::Disconnect:
            return Fail(FormMessage::NetworkError);
        case WebResponds::Fail:
            platform::PlayerPrefs::DeleteKey(TokenKey);
            return Fail(FormMessage::SignInExpired);
    }
}

void LoginWindow::Login() {
    // Consent is checked before the fields are read. A panel without a toggle doesn't block
    // signing in.
    if (LoginPanel && LoginPanel->ProtocolToggle && !LoginPanel->ProtocolToggle->isOn()) {
        if (MobileManager* mobile = MobileManager::Instance())
            mobile->OnMessageSingleButtonDialog(
                AgreeFirst, [] {}, "确定");
        return;
    }
    const std::string username = UsernameInput ? UsernameInput->text() : std::string();
    const std::string password = PasswordInput ? PasswordInput->text() : std::string();
    // One missing field is enough to stop, and the same message covers both. The form stays
    // visible, since nothing has been faded yet.
    if (username.empty() || password.empty()) {
        if (Hint) Hint->ShowHint(FormMessage::EnterPhoneAndPassword, FormMessage::HintSeconds);
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    // From here on each outcome has to undo the status line and the fade: Fail does it after a
    // refusal or a lost connection, and Loading does it after a success.
    SetStatus(VerifyingText);
    if (AlphaLerp* fade = Fade()) fade->Hide(true);
    Ref<furnish::LoginWindow> self(this);
    StartRoutine(
        manager->PasswordLogin(username, password, [self](WebResponds respond, const std::string& log) {
            if (self) self->LoginCallBack(respond, log);
        }));
}

void LoginWindow::LoginCallBack(WebResponds respond, const std::string& log) {
    switch (respond) {
        case WebResponds::Success:
            StartRoutine(Loading(Ref<furnish::LoginWindow>(this)));
            if (WWWManager* manager = WWWManager::Instance())
                platform::PlayerPrefs::SetString(TokenKey, manager->Token);
            // The typed number and password are emptied only after a success; a failure leaves
            // them in place for another try.
            ClearData();
            return;
        case WebResponds::Disconnect:
            return Fail(FormMessage::NetworkError);
        case WebResponds::Fail:
            // A refused password also drops a token stored earlier, so the next start won't try to
            // sign in with it. Unlike the token path, which shows a fixed text, the service's own
            // message is shown here.
            platform::PlayerPrefs::DeleteKey(TokenKey);
            return Fail(FormMessage::Spaced(log));
    }
}

void LoginWindow::Fail(const std::string& message) {
    if (Hint) Hint->ShowHint(message, FormMessage::HintSeconds);
    if (AlphaLerp* fade = Fade()) fade->Show(true);
    ClearStatus();
}

void LoginWindow::SetStatus(const char* text) {
    // Without a panel or a status line the sign-in goes on silently.
    if (!LoginPanel || !LoginPanel->LoginHint) return;
    LoginPanel->LoginHint->SetText(text);
    LoginPanel->LoginHint->gameObject()->SetActive(true);
}

void LoginWindow::ClearStatus() {
    if (LoginPanel && LoginPanel->LoginHint) LoginPanel->LoginHint->gameObject()->SetActive(false);
}

// Static and given a Ref by value: the coroutine frame keeps its own copy of self, which can still
// be tested after the wait, when the form itself may no longer exist.
platform::Routine LoginWindow::Loading(Ref<furnish::LoginWindow> self) {
    if (!self) co_return;
    self->SetStatus(LoadingText);
    std::shared_ptr<platform::SceneLoadOperation> load = platform::SceneManager::LoadSceneAsync(SlamScene);
    if (!load) {
        // A build without the AR scene: say so in the log and give the form back.
        platform::Debug::LogError("LoginWindow: the AR scene is not registered");
        if (AlphaLerp* fade = self->Fade()) fade->Show(true);
        self->ClearStatus();
        co_return;
    }
    co_await load;
    // Scene loading takes time and may take the form with it, so self is tested again before its
    // members are used.
    if (!self) co_return;
    if (self->LoginPanel) self->LoginPanel->Hide();
    if (UIManager* ui = UIManager::Instance())
        if (ScanPanel* scan = ui->GetPanel<ScanPanel>(false, false)) scan->Show();
    // The form comes back only after its panel has been hidden, so it doesn't reappear during the
    // handover, yet it is ready when the panel is shown again.
    if (AlphaLerp* fade = self->Fade()) fade->Show(true);
    self->ClearStatus();
}

}  // namespace furnish
