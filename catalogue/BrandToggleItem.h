#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "service/FilterValue.h"

namespace furnish {

// On the root of a copied template: a brand toggle of the filter bar. Its label, NameText, is the child named
// "Text".
class BrandToggleItem : public platform::Component {
public:
    std::shared_ptr<Brand> BrandInfo;
    platform::Ref<platform::Toggle> Tg;
    platform::Ref<platform::Text> NameText;
};

}  // namespace furnish
