#pragma once

#include <string>

#include "account/BaseUIWindow_Verification.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"

namespace furnish {

// The signed-in user's password change, inside the personal information page: the SMS code goes
// to the user's own phone number, then the code and the new password go to the service. It wires
// itself at its first activation; hiding it empties it.
class ResetPasswordWindow : public BaseUIWindow_Verification {
public:
    platform::Ref<platform::InputField> PasswordInput;
    platform::Ref<platform::Button> ModifyBt;

    void Start() override;
    void Show() override;
    void ClearData() override;

    // The submit button's action: nothing is checked here, the service answers empty values.
    void Modify();

protected:
    void SendVerification() override;

private:
    void ModifyCallBack(WebResponds respond, const std::string& log);
    static std::string PhoneNo();
};

}  // namespace furnish
