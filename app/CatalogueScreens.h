#pragma once

#include "platform/engine/Transform.h"

namespace furnish {

class EquListPanel;

// The catalogue window of the game panel, built below the panel's object: the sheet that slides
// in from the right (it starts out of sight, active), its tabs, the filter bar's drop-downs over
// a scrim, the item grid with its pull hint, the reset and update buttons, and the templates of
// tabs, toggles and items. Objects are named after the fields that refer to them. The panel's
// own buttons that open and close it are the panel's content.
class CatalogueScreens {
public:
    static EquListPanel* BuildEquListPanel(platform::Transform* gamePanel);
};

}  // namespace furnish
