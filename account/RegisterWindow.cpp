/*
 * Takes a new user from an SMS code request to a finished registration. Each button calls a method
 * that reads the fields, starts a WWWManager request as a routine on this window and gets the
 * answer in a callback that first checks the window still exists. The code button's states are
 * left to VerificationCode, which works on this form's own countdown fields and is advanced from
 * Update. A successful registration ends at the sign-in form, a refusal at the hint line.
 */
#include "account/RegisterWindow.h"

#include "account/FormMessage.h"
#include "account/LoginPanel.h"
#include "account/LoginWindow.h"
#include "account/VerificationCode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"

namespace furnish {

using platform::Ref;

namespace {

// Built afresh for each call: it carries raw pointers and references to this form's isCountDown
// and timer, so changes land in the form and the result must not outlive it.
VerificationCode::Parts PartsOf(RegisterWindow& w) {
    return {w.VerificationBt.Get(), w.VerificationCountDown.Get(), w.Hint.Get(), w.isCountDown, w.timer};
}

std::string TextOf(const Ref<platform::InputField>& field) {
    return field ? field->text() : std::string();
}

}  // namespace

void RegisterWindow::Init() {
    BaseUIWindow::Init();
    Ref<furnish::RegisterWindow> self(this);
    if (ToLoginBt)
        ToLoginBt->onClick.AddListener([self] {
            if (self) self->ToLogin();
        });
    if (RegisterBt)
        RegisterBt->onClick.AddListener([self] {
            if (self) self->Register();
        });
    if (VerificationBt)
        VerificationBt->onClick.AddListener([self] {
            if (self) self->SendVerification();
        });
}

// Resetting first stops the countdown, so Update leaves the label alone afterwards and the code
// button is back at once.
void RegisterWindow::ClearData() {
    VerificationCode::Reset(PartsOf(*this));
    if (PhoneNumInput) PhoneNumInput->SetText("");
    if (PasswordInput) PasswordInput->SetText("");
    if (VerificationInput) VerificationInput->SetText("");
    if (Hint) {
        Hint->Hide(false);
        Hint->gameObject()->SetActive(false);
    }
}

void RegisterWindow::Update() {
    VerificationCode::Tick(PartsOf(*this), platform::Time::deltaTime());
}

void RegisterWindow::ToLogin() {
    Hide();
    if (LoginPanel && LoginPanel->LoginWindow) LoginPanel->LoginWindow->Show();
}

void RegisterWindow::SendVerification() {
    const std::string phone = TextOf(PhoneNumInput);
    if (phone.empty()) {
        if (Hint) Hint->ShowHint(VerificationCode::EnterPhone, FormMessage::HintSeconds);
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    // Comes after the manager check, since without a request no answer would bring the button
    // back, and before the request starts, so that even an immediate answer has the last word on
    // the button and label.
    VerificationCode::Sending(PartsOf(*this));
    Ref<furnish::RegisterWindow> self(this);
    StartRoutine(manager->GetVerification(phone, [self](WebResponds respond, const std::string& log) {
        if (self) self->SendVerificationCallback(respond, log);
    }));
}

void RegisterWindow::SendVerificationCallback(WebResponds respond, const std::string& log) {
    VerificationCode::Answered(PartsOf(*this), respond, log);
}

void RegisterWindow::Register() {
    const std::string phone = TextOf(PhoneNumInput);
    const std::string code = TextOf(VerificationInput);
    const std::string password = TextOf(PasswordInput);
    // Picks the first empty field in the order phone, code, password, so one hint shows at a time:
    // with the phone filled and the other two empty, it asks for the code.
    const std::string* missing = phone.empty()      ? &VerificationCode::EnterPhone
                                 : code.empty()     ? &FormMessage::EnterCode
                                 : password.empty() ? &FormMessage::EnterPassword
                                                    : nullptr;
    if (missing) {
        if (Hint) Hint->ShowHint(*missing, FormMessage::HintSeconds);
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    Ref<furnish::RegisterWindow> self(this);
    StartRoutine(
        manager->Register(phone, password, phone, code, [self](WebResponds respond, const std::string& log) {
            if (self) self->RegisterCallBack(respond, log);
        }));
}

void RegisterWindow::RegisterCallBack(WebResponds respond, const std::string& log) {
    switch (respond) {
        case WebResponds::Success: {
            Ref<furnish::RegisterWindow> self(this);
            // The form stays up behind the dialog, and the change to the sign-in form waits for
            // its button.
            if (MobileManager* mobile = MobileManager::Instance())
                mobile->OnMessageSingleButtonDialog(
                    "注册成功",
                    [self] {
                        if (self) self->ToLogin();
                    },
                    "确定");
            return;
        }
        case WebResponds::Disconnect:
        case WebResponds::Fail:
            // The fields keep their text after a refusal, so the user can correct one and try
            // again.
            if (Hint) Hint->ShowHint(FormMessage::Refusal(respond, log), FormMessage::HintSeconds);
            return;
    }
}

}  // namespace furnish
