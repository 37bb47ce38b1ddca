#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class LoginPanel;
class OtherPanel;

// The sign-in panel and the other-pages panel of the first scene, built below the panel
// manager's root. Objects are named after the fields that refer to them.
class SignInScreens {
public:
    static LoginPanel* BuildLoginPanel(platform::Transform* uiRoot);
    static OtherPanel* BuildOtherPanel(platform::Transform* uiRoot);
};

}  // namespace furnish
