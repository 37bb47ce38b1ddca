#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "service/ProjectPlan.h"

namespace furnish {

// One row of the save panel: a model standing in the room, with its thumbnail, name and number
// of copies. The row owns its list of copies; the model record is shared with the room.
class ProjectPlanItem : public platform::Component {
public:
    platform::Ref<platform::Text> NameText;
    platform::Ref<platform::Text> NumText;
    platform::Ref<platform::Image> Image;
    ProjectPlanData ModelData;

    // Adds one copy and shows the new count ("数量: x2").
    void AddCopy(const ModelTransformData& copy);
};

}  // namespace furnish
