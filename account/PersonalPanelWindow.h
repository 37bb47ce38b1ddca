#pragma once

#include "platform/engine/Ref.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

class PersonalPanel;

// A page of the personal centre: it knows its panel, which sets the back reference when it
// initialises its pages.
class PersonalPanelWindow : public BaseUIWindow {
public:
    platform::Ref<furnish::PersonalPanel> PersonalPanel;
};

}  // namespace furnish
