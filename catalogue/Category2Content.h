#pragma once

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/widgets/Toggle.h"

namespace furnish {

// The filter toggles one second-level category offers, in the order of the service's lists. A
// toggle stands in the contents of every category that offers its value.
struct Category2Content {
    std::vector<platform::Ref<platform::Toggle>> BrandList;
    std::vector<platform::Ref<platform::Toggle>> StyleList;
    std::vector<platform::Ref<platform::Toggle>> FurnitureColorList;
    std::vector<platform::Ref<platform::Toggle>> ServiceList;
};

}  // namespace furnish
