#pragma once

#include <map>
#include <string>
#include <vector>

#include "plans/ProjectPlanItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Button.h"
#include "ui/BasePanel.h"

namespace furnish {

// The save panel: lists the furniture standing in the room, one row per model, and saves the
// whole arrangement as a new plan on the service. Every save makes a plan of its own.
class ProjectPlanPanel : public BasePanel {
public:
    static constexpr const char* SavedText = "方案保存成功";
    static constexpr const char* NotSavedText = "方案保存失败";

    platform::Ref<platform::Button> SaveBt;
    platform::Ref<platform::Button> CloseBt;  // closes without saving
    platform::Ref<platform::Transform> ItemBorn;
    platform::Ref<platform::GameObject> Item;  // row template, with a ProjectPlanItem
    std::map<std::string, platform::Ref<ProjectPlanItem>> ItemDict;

    // The base Show, then the rows from the room as it stands in this frame.
    void Show() override;
    // The base Hide, then the rows go.
    void Hide() override;
    // One row per model of the game panel's placed pieces, in placing order.
    void GenerateItem();
    // Destroys every row at once.
    void Clear();
    // The rows' models with their copies, in the order the rows were made.
    std::vector<ProjectPlanData> ModelDataList() const;

protected:
    void Init() override;

private:
    void Save();
    std::vector<std::string> order_;  // model ids in row order
};

}  // namespace furnish
