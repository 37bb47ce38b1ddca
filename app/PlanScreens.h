#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class PersonalPanel;
class ProjectPlanPanel;

// The save panel and the personal centre (with its saved-plans page) of the first scene, built
// below the panel manager's root. Objects are named after the fields that refer to them.
class PlanScreens {
public:
    static ProjectPlanPanel* BuildProjectPlanPanel(platform::Transform* uiRoot);
    static PersonalPanel* BuildPersonalPanel(platform::Transform* uiRoot);
};

}  // namespace furnish
