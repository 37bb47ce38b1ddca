#pragma once

#include <memory>
#include <vector>

#include "plans/ProjectPlanBtItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "service/ProjectPlan.h"

namespace furnish {

// One plan card of the plan list: when the plan was made, how many pieces it holds, one toggle
// button per model, the chosen model's picture, name and count, and the restore and share
// buttons. It shows the bare list entry until the plan's detail arrives.
class ProjectPlanItem_Total : public platform::Component {
public:
    static constexpr const char* CreateTimePrefix = "创建日期：";
    static constexpr const char* NoModelsText = "方案中没有家具";

    std::shared_ptr<ProjectPlan> Plan;
    platform::Ref<platform::Text> CreatetimeText;
    platform::Ref<platform::Text> NameText;
    platform::Ref<platform::Text> NumText;
    platform::Ref<platform::Text> TotalNumText;
    platform::Ref<platform::Image> CurrentImage;
    platform::Ref<platform::GameObject> Item;     // model button template, with a ProjectPlanBtItem
    platform::Ref<platform::Transform> ItemBorn;  // carries the buttons' toggle group
    platform::Ref<platform::Button> Bt;           // restore
    platform::Ref<platform::Button> ShareBt;
    std::vector<platform::Ref<ProjectPlanBtItem>> BtItemList;

    // Builds the model buttons, one a frame at most where a thumbnail must be fetched; the card
    // runs it on itself, so it stops when the card goes.
    platform::Routine GenerateItem();
    // Forgets the models' local state, stops the card's downloads and destroys the card at once.
    void ClearData();

    // "共 <color=red>3</color> 件 家 具".
    static std::string TotalText(std::size_t total);

private:
    static platform::Routine Build(platform::Ref<ProjectPlanItem_Total> self);
    void Select(const ProjectPlanBtItem& button);
    void AddButton(const ProjectPlanData& data);
};

}  // namespace furnish
