#pragma once

#include <string>

#include "account/BaseUIWindow_Verification.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "ui/ShortHint.h"

namespace furnish {

class LoginPanel;

// The forgotten-password form of the sign-in panel: a phone number, the SMS code sent to it and
// a new password. Hiding the form empties it and resets its countdown.
class ForgetPasswordWindow : public BaseUIWindow_Verification {
public:
    platform::Ref<furnish::LoginPanel> LoginPanel;  // set by the panel before its windows start
    platform::Ref<platform::InputField> PasswordInput;
    platform::Ref<platform::Button> ModifyBt;
    platform::Ref<ShortHint> Hint_Password;
    platform::Ref<ShortHint> Hint_Phone;

    void Init() override;
    void Show() override;
    void ClearData() override;

    // The submit button's action.
    void Modify();

private:
    void ModifyCallBack(WebResponds respond, const std::string& log);
};

}  // namespace furnish
