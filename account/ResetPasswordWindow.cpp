/*
 * Changes the password of the user held in WWWManager, whose phone number is looked up anew for
 * the code request and again for the change itself. RequestCode from the base form handles the SMS
 * step; Modify sends the code and new password, and its callback either shows the refusal or
 * confirms and hides the form.
 */
#include "account/ResetPasswordWindow.h"

#include "account/FormMessage.h"
#include "platform/engine/GameObject.h"
#include "service/User.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"

namespace furnish {

using platform::Ref;

// Gives an empty string when there is no manager or no user, and callers pass that on as it is.
std::string ResetPasswordWindow::PhoneNo() {
    WWWManager* manager = WWWManager::Instance();
    return manager && manager->UserInfo ? manager->UserInfo->PhoneNo : std::string();
}

void ResetPasswordWindow::Start() {
    // Init is called from here, ahead of the wiring, and Start adds the listener once, so showing
    // the form again does not make one tap submit twice.
    Init();
    Ref<furnish::ResetPasswordWindow> self(this);
    if (ModifyBt)
        ModifyBt->onClick.AddListener([self] {
            if (self) self->Modify();
        });
}

void ResetPasswordWindow::Show() {
    BaseUIWindow_Verification::Show();
    if (Hint) Hint->Hide(false);
}

void ResetPasswordWindow::ClearData() {
    BaseUIWindow_Verification::ClearData();
    if (VerificationInput) VerificationInput->SetText("");
    if (PasswordInput) PasswordInput->SetText("");
}

void ResetPasswordWindow::SendVerification() {
    RequestCode(PhoneNo());
}

void ResetPasswordWindow::Modify() {
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    // Off until the answer arrives, so a second tap cannot send the same change again. The manager
    // is checked first, because only ModifyCallBack turns the button back on.
    if (ModifyBt) ModifyBt->interactable = false;
    Ref<furnish::ResetPasswordWindow> self(this);
    StartRoutine(manager->ResetPassword(PhoneNo(),
                                        VerificationInput ? VerificationInput->text() : std::string(),
                                        PasswordInput ? PasswordInput->text() : std::string(),
                                        [self](WebResponds respond, const std::string& log) {
                                            if (self) self->ModifyCallBack(respond, log);
                                        }));
}

void ResetPasswordWindow::ModifyCallBack(WebResponds respond, const std::string& log) {
    // Done before the answer is examined, so success and refusal alike leave the button usable.
    if (ModifyBt) ModifyBt->interactable = true;
    switch (respond) {
        case WebResponds::Disconnect:
        case WebResponds::Fail:
            if (Hint) Hint->ShowHint(FormMessage::Refusal(respond, log), FormMessage::HintSeconds);
            return;
        case WebResponds::Success: {
            Ref<furnish::ResetPasswordWindow> self(this);
            if (MobileManager* mobile = MobileManager::Instance())
                mobile->OnMessageSingleButtonDialog(
                    "修改成功",
                    [self] {
                        if (self) self->Hide();
                    },
                    "确定");
            return;
        }
    }
}

}  // namespace furnish
