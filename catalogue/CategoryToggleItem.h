#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "service/Category2.h"

namespace furnish {

// On the root of a copied template: a second-level category toggle of the filter bar. Its label is NameText.
class CategoryToggleItem : public platform::Component {
public:
    std::shared_ptr<Category2> Category2Info;
    platform::Ref<platform::Toggle> Tg;
    platform::Ref<platform::Text> NameText;
};

}  // namespace furnish
