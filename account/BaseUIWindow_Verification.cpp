/*
 * Drives the SMS-code part of an account form: a tap on the send button reads the number, puts the
 * controls into the sending state and starts the service request, whose answer goes back to the
 * same controls. The state changes themselves are made by VerificationCode, which receives the
 * form's widgets, flag and timer through Parts. Hiding the form also resets them.
 */
#include "account/BaseUIWindow_Verification.h"

#include "account/FormMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "service/WWWManager.h"

namespace furnish {

using platform::Ref;

VerificationCode::Parts BaseUIWindow_Verification::Parts() {
    return {VerificationBt.Get(), VerificationCountDown.Get(), Hint.Get(), isCountDown, timer};
}

void BaseUIWindow_Verification::Init() {
    BaseUIWindow::Init();
    Ref<BaseUIWindow_Verification> self(this);
    if (VerificationBt)
        VerificationBt->onClick.AddListener([self] {
            // The Ref is tested at each tap, so a tap that finds the form gone does nothing.
            if (self) self->SendVerification();
        });
}

void BaseUIWindow_Verification::Hide() {
    BaseUIWindow::Hide();
    // ClearData is virtual, so hiding a derived form runs that form's own clearing as well.
    ClearData();
}

void BaseUIWindow_Verification::ClearData() {
    VerificationCode::Reset(Parts());
}

void BaseUIWindow_Verification::Update() {
    VerificationCode::Tick(Parts(), platform::Time::deltaTime());
}

void BaseUIWindow_Verification::SendVerification() {
    const std::string phone = PhoneNumInput ? PhoneNumInput->text() : std::string();
    if (phone.empty()) {
        // An empty number stops here: no request starts and the button and countdown keep their
        // state.
        if (Hint) Hint->ShowHint(VerificationCode::EnterPhone, FormMessage::HintSeconds);
        return;
    }
    RequestCode(phone);
}

void BaseUIWindow_Verification::RequestCode(const std::string& phone) {
    WWWManager* manager = WWWManager::Instance();
    // Checked before the sending state is entered, because without a manager no answer would come
    // to end that state.
    if (!manager) return;
    VerificationCode::Sending(Parts());
    Ref<BaseUIWindow_Verification> self(this);
    StartRoutine(manager->GetVerification(phone, [self](WebResponds respond, const std::string& log) {
        if (self) self->SendVerificationCallback(respond, log);
    }));
}

void BaseUIWindow_Verification::SendVerificationCallback(WebResponds respond, const std::string& log) {
    VerificationCode::Answered(Parts(), respond, log);
}

void BaseUIWindow_Verification::VerificationCheck() {
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    Ref<BaseUIWindow_Verification> self(this);
    StartRoutine(manager->GetVerification(PhoneNumInput ? PhoneNumInput->text() : std::string(),
                                          [self](WebResponds respond, const std::string& log) {
                                              if (self) self->SendVerifyCallBack(respond, log);
                                          }));
}

void BaseUIWindow_Verification::SendVerifyCallBack(WebResponds respond, const std::string& log) {
    switch (respond) {
        case WebResponds::Disconnect:
        case WebResponds::Fail:
            if (Hint) Hint->ShowHint(FormMessage::Refusal(respond, log), FormMessage::HintSeconds);
            return;
        case WebResponds::Success:
            // Does nothing unless a derived form overrides it.
            SendVerifySuccess();
            return;
    }
}

}  // namespace furnish
