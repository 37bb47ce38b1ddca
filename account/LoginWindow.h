#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "service/WebResponds.h"
#include "ui/AlphaLerp.h"
#include "ui/BaseUIWindow.h"
#include "ui/ShortHint.h"

namespace furnish {

class LoginPanel;

// The sign-in form. A returning user is signed in from the stored "Token" when the form first
// becomes active (the token is refreshed and the user record read again); otherwise the user
// types a phone number and a password. Either way success loads "Slam" and hands over to the
// scan panel. While a sign-in runs the form is faded out, which also stops its touches, so only
// one runs at a time.
class LoginWindow : public BaseUIWindow {
public:
    static constexpr const char* TokenKey = "Token";
    static constexpr const char* VerifyingText = "正在验证登录信息，请稍后";
    static constexpr const char* LoadingText = "正在加载数据，请稍后";
    static constexpr const char* AgreeFirst = "请先同意用户协议";
    static constexpr const char* SlamScene = "Slam";

    platform::Ref<furnish::LoginPanel> LoginPanel;  // set by the panel before its windows start
    platform::Ref<platform::InputField> UsernameInput;
    platform::Ref<platform::InputField> PasswordInput;
    platform::Ref<platform::Button> ForgetBt;
    platform::Ref<platform::Button> ToRegisterBt;
    platform::Ref<platform::Button> LoginBt;
    platform::Ref<ShortHint> Hint;
    platform::Ref<AlphaLerp> alphaLerp;

    void Init() override;
    void Show() override;
    void ClearData() override;
    // The automatic sign-in from the stored token.
    void Start() override;

    // The sign-in button's action.
    void Login();

private:
    void GetTokenCallBack(WebResponds responds, const std::string& token);
    void GetUserCallBack(WebResponds responds, const std::string& text);
    void LoginCallBack(WebResponds respond, const std::string& log);
    // Loads "Slam", then hides the sign-in panel and shows the scan panel.
    static platform::Routine Loading(platform::Ref<furnish::LoginWindow> self);

    AlphaLerp* Fade();
    void SetStatus(const char* text);
    void ClearStatus();
    // A failed step: the error line for four seconds, the form back.
    void Fail(const std::string& message);
};

}  // namespace furnish
