#pragma once

#include "platform/engine/Ref.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

class GamePanel;

// A window of the game panel (the toolbar, the catalogue browser): it knows its panel, which
// sets the back reference when it is first shown. The catalogue browser reports whether it has
// its first-level tabs yet and starts its search over when the panel is shown again.
class GamePanelWindow : public BaseUIWindow {
public:
    platform::Ref<furnish::GamePanel> GamePanel;

    virtual bool HasFirstLevelTabs() const { return false; }
    // Back to the first tab, page 1, no filters.
    virtual void ResetSearch() {}
};

}  // namespace furnish
