#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "service/Category.h"

namespace furnish {

// On the root of a copied template: a first-level tab of the catalogue. Its label is NameText.
class TypeToggleItem : public platform::Component {
public:
    std::shared_ptr<Category> CategoryInfo;
    platform::Ref<platform::Toggle> Tg;
    platform::Ref<platform::Text> NameText;
};

}  // namespace furnish
