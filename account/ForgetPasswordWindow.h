#pragma once

#include "platform/engine/Ref.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

class LoginPanel;

// The forgotten-password window of the sign-in panel; its SMS-code form comes later, until then it only opens
// and closes with the panel.
class ForgetPasswordWindow : public BaseUIWindow {
public:
    platform::Ref<furnish::LoginPanel> LoginPanel;  // set by the panel before its windows start
};

}  // namespace furnish
