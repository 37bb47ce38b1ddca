#pragma once

#include "platform/engine/Transform.h"
#include "platform/widgets/Button.h"

namespace furnish {

class EquListPanel;

// The catalogue window of the game panel, built below the panel's object: the sheet that slides
// in from the right, its tabs, the filter bar's drop-downs over a scrim, the item grid with its
// pull hint, the reset and update buttons, and the templates of tabs, toggles and items. Objects
// are named after the fields that refer to them.
class CatalogueScreens {
public:
    struct Built {
        EquListPanel* window = nullptr;
        platform::Button* EquListShowBt = nullptr;        // opens the window (on the panel)
        platform::Button* EquListWindowHideBt = nullptr;  // closes it (on the sheet, hidden at first)
    };
    static Built BuildEquListPanel(platform::Transform* gamePanel);
};

}  // namespace furnish
