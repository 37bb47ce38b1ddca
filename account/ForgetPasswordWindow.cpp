/*
 * Runs the forgotten-password form on top of the shared SMS-code form: Modify collects the number,
 * the code and the new password and sends the reset request, and ModifyCallBack handles the
 * answer. The submit button is disabled from the request until that answer, so a second tap can't
 * start another one. After a success the user confirms a dialog, and only then does this form hide
 * and the sign-in form appear through the panel.
 */
#include "account/ForgetPasswordWindow.h"

#include "account/FormMessage.h"
#include "account/LoginPanel.h"
#include "account/LoginWindow.h"
#include "platform/engine/GameObject.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"

namespace furnish {

using platform::Ref;

void ForgetPasswordWindow::Init() {
    BaseUIWindow_Verification::Init();
    Ref<furnish::ForgetPasswordWindow> self(this);
    if (ModifyBt)
        ModifyBt->onClick.AddListener([self] {
            if (self) self->Modify();
        });
}

void ForgetPasswordWindow::Show() {
    BaseUIWindow_Verification::Show();
    // Error lines left from an earlier visit are taken down when the form opens.
    if (Hint_Password) Hint_Password->Hide(false);
    if (Hint_Phone) Hint_Phone->Hide(false);
}

void ForgetPasswordWindow::ClearData() {
    BaseUIWindow_Verification::ClearData();
    if (PhoneNumInput) PhoneNumInput->SetText("");
    if (VerificationInput) VerificationInput->SetText("");
    if (PasswordInput) PasswordInput->SetText("");
    if (Hint_Password) Hint_Password->Hide(false);
}

void ForgetPasswordWindow::Modify() {
    const std::string code = VerificationInput ? VerificationInput->text() : std::string();
    const std::string password = PasswordInput ? PasswordInput->text() : std::string();
    // The hint names one field at a time: with both empty it asks for the code first.
    if (code.empty() || password.empty()) {
        if (Hint)
            Hint->ShowHint(code.empty() ? FormMessage::EnterCode : FormMessage::EnterPassword,
                           FormMessage::HintSeconds);
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    // Disabled only after the checks above, because ModifyCallBack is what enables it again; a
    // return after this point would leave the button dead.
    if (ModifyBt) ModifyBt->interactable = false;
    Ref<furnish::ForgetPasswordWindow> self(this);
    // The number is not checked here: the service answers an empty one.
    StartRoutine(manager->ResetPassword(PhoneNumInput ? PhoneNumInput->text() : std::string(), code, password,
                                        [self](WebResponds respond, const std::string& log) {
                                            if (self) self->ModifyCallBack(respond, log);
                                        }));
}

void ForgetPasswordWindow::ModifyCallBack(WebResponds respond, const std::string& log) {
    // Enabled again for each outcome. A refusal leaves the typed fields alone, so the user can
    // correct one and submit again.
    if (ModifyBt) ModifyBt->interactable = true;
    switch (respond) {
        case WebResponds::Disconnect:
        case WebResponds::Fail:
            if (Hint_Password)
                Hint_Password->ShowHint(FormMessage::Refusal(respond, log), FormMessage::HintSeconds);
            return;
        case WebResponds::Success: {
            Ref<furnish::ForgetPasswordWindow> self(this);
            if (MobileManager* mobile = MobileManager::Instance())
                mobile->OnMessageSingleButtonDialog(
                    "修改成功",
                    [self] {
                        // The dialog can outlast the form, so the Ref is tested when the user
                        // confirms.
                        if (!self) return;
                        self->Hide();
                        if (self->LoginPanel && self->LoginPanel->LoginWindow)
                            self->LoginPanel->LoginWindow->Show();
                    },
                    "确定");
            return;
        }
    }
}

}  // namespace furnish
