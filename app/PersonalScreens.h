#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class HelpCenterWindow;
class PersonalInfoWindow;
class PersonalSettingWindow;

// The personal centre's information, help and settings pages, built into its page area. Each is
// a card of rows (label on the left, value or chevron on the right). Objects are named after the
// fields that refer to them.
class PersonalScreens {
public:
    static PersonalInfoWindow* BuildInfoPage(platform::Transform* pages);
    static HelpCenterWindow* BuildHelpPage(platform::Transform* pages);
    static PersonalSettingWindow* BuildSettingPage(platform::Transform* pages);
};

}  // namespace furnish
