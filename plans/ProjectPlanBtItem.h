#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Toggle.h"
#include "service/ProjectPlan.h"

namespace furnish {

// One model button of a plan card: the model's thumbnail on a toggle; switched on, the card
// shows the model's picture, name and number of copies.
class ProjectPlanBtItem : public platform::Component {
public:
    ProjectPlanData Data;
    platform::Ref<platform::Toggle> Tg;
    platform::Ref<platform::Image> Image;
};

}  // namespace furnish
