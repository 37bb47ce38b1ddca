#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/ToggleGroup.h"

namespace furnish {

// A fixed row of toggles placed in the scene: when created it puts them all into the toggle
// group on its own object and makes each colour its child "Text" white while on, black while off.
class CategoryItem : public platform::Component {
public:
    std::vector<platform::Ref<platform::Toggle>> ToggleItem;
    platform::Ref<platform::ToggleGroup> toggleGroup;

    void Awake() override;
};

}  // namespace furnish
