#pragma once

#include <string>

#include "account/VerificationCode.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Text.h"
#include "service/WebResponds.h"
#include "ui/BaseUIWindow.h"
#include "ui/ShortHint.h"

namespace furnish {

// A form that asks the service to send an SMS code to a phone number before it can act: the
// send-code button, its 60-second countdown and the code field. The service checks the code with
// the form's own request; the app never checks a code itself. The countdown advances only while
// the form is active.
class BaseUIWindow_Verification : public BaseUIWindow {
public:
    platform::Ref<platform::InputField> PhoneNumInput;
    platform::Ref<platform::InputField> VerificationInput;
    platform::Ref<platform::Text> VerificationCountDown;
    platform::Ref<ShortHint> Hint;
    platform::Ref<platform::Button> VerificationBt;
    bool isCountDown = false;
    float timer = 0;

    void Init() override;
    void Hide() override;
    void ClearData() override;
    void Update() override;

protected:
    virtual void SendVerifySuccess() {}
    // Asks for a code for the typed number.
    virtual void SendVerification();
    virtual void SendVerificationCallback(WebResponds respond, const std::string& log);
    // Asks for the code again for the typed number (no form of the app calls it).
    virtual void VerificationCheck();
    virtual void SendVerifyCallBack(WebResponds respond, const std::string& log);

    // Sends the code request for `phone` (the sending state first).
    void RequestCode(const std::string& phone);
    VerificationCode::Parts Parts();
};

}  // namespace furnish
