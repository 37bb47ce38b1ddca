#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "service/FilterValue.h"

namespace furnish {

// On the root of a copied template: a colour-family toggle of the filter bar. Its label, NameText, is the
// child named "Text".
class ColorToggleItem : public platform::Component {
public:
    std::shared_ptr<FurnitureColor> ColorInfo;
    platform::Ref<platform::Toggle> Tg;
    platform::Ref<platform::Text> NameText;
};

}  // namespace furnish
