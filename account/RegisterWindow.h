#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Text.h"
#include "service/WebResponds.h"
#include "ui/BaseUIWindow.h"
#include "ui/ShortHint.h"

namespace furnish {

class LoginPanel;

// The registration form of the sign-in panel: a phone number, the SMS code sent to it and a
// password. It has the send-code button and countdown of the code forms, but not their base: the
// countdown pauses while the form is hidden and goes on when it is shown again, and hiding the
// form keeps what was typed.
class RegisterWindow : public BaseUIWindow {
public:
    platform::Ref<furnish::LoginPanel> LoginPanel;  // set by the panel before its windows start
    platform::Ref<platform::InputField> PhoneNumInput;
    platform::Ref<platform::InputField> PasswordInput;
    platform::Ref<platform::InputField> VerificationInput;
    platform::Ref<platform::Button> ToLoginBt;
    platform::Ref<platform::Button> RegisterBt;
    platform::Ref<platform::Button> VerificationBt;
    platform::Ref<platform::Text> VerificationCountDown;
    platform::Ref<ShortHint> Hint;
    bool isCountDown = false;
    float timer = 0;

    void Init() override;
    void ClearData() override;
    void Update() override;

    // The register button's action.
    void Register();

private:
    void SendVerification();
    void SendVerificationCallback(WebResponds respond, const std::string& log);
    void RegisterCallBack(WebResponds respond, const std::string& log);
    // This form hidden, the sign-in form shown.
    void ToLogin();
};

}  // namespace furnish
