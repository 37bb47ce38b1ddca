#pragma once

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "ui/BasePanel.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

class ForgetPasswordWindow;
class LoginWindow;
class RegisterWindow;

// The sign-in panel of the first scene: the sign-in form and the registration and
// forgotten-password forms as its windows, the status line shown while a sign-in runs, and the
// user agreement's toggle and link. It is visible from the start; its windows are set up in its
// first activation, and a later return to the first scene finds them as they were left.
class LoginPanel : public BasePanel {
public:
    static constexpr const char* ProtocolLoading = "正在获取协议内容，请稍后";

    platform::Ref<furnish::ForgetPasswordWindow> ForgetPasswordWindow;
    platform::Ref<furnish::RegisterWindow> RegisterWindow;
    platform::Ref<furnish::LoginWindow> LoginWindow;
    // Every window, in the order they are set up.
    std::vector<platform::Ref<BaseUIWindow>> AllWindows;
    // The status line; inactive while nothing runs.
    platform::Ref<platform::Text> LoginHint;
    // The user's consent to the agreement: signing in needs it on.
    platform::Ref<platform::Toggle> ProtocolToggle;
    // Opens the agreement.
    platform::Ref<platform::Button> ProtocolBt;

    void Start() override;

    // Back to the sign-in form: every window emptied and hidden, then the form shown.
    void Return();

private:
    void OpenProtocol();
};

}  // namespace furnish
