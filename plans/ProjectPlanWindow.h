#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "plans/ProjectPlanItem_Total.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "service/ProjectPlan.h"
#include "service/WebResponds.h"
#include "ui/AlphaLerp.h"
#include "ui/BasePanel.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

// The saved-plans page of the personal centre: the user's plans as cards, a page at a time (pull
// the list past its end for the next page), and the restore that puts a plan back in the room.
class ProjectPlanWindow : public BaseUIWindow {
public:
    platform::Ref<BasePanel> PersonalPanel;  // the personal centre; set by it when it initialises its pages
    static constexpr const char* ListFailedText = "方案获取失败，请检查网络是否正常";
    static constexpr const char* LoadingPrefix = "正在加载:";

    platform::Ref<platform::GameObject> Item;     // card template, with a ProjectPlanItem_Total
    platform::Ref<platform::Transform> ItemBorn;  // the scroll list's content
    platform::Ref<furnish::AlphaLerp> DragTextHint;
    std::string PageSize = "4";
    std::int32_t pageIndex = 1;
    std::map<std::string, platform::Ref<ProjectPlanItem_Total>> ItemDict;

    // Wires the pull-to-load list on the first child.
    void Init() override;
    // Fades in and lists page 1; the cards of earlier pages disappear until they come back.
    void Show() override;
    // Fades out; the cards stay.
    void Hide() override;
    // Destroys every card.
    void ClearData() override;
    void GetProgramListByPage(const std::string& pageNum);
    // Fills `card` with the plan's detail.
    void GenerateItem(std::shared_ptr<ProjectPlan> plan, platform::Ref<ProjectPlanItem_Total> card);
    // Replaces everything in the room with the plan's pieces; the window runs it.
    platform::Routine LoadPlan(std::shared_ptr<ProjectPlan> plan);
    // Places every copy of every model of the plan that has a template; returns how many copies
    // had none and were left out.
    std::size_t SetARObj(const ProjectPlan& plan);

private:
    void ListReply(WebResponds result, const std::vector<std::shared_ptr<ProjectPlan>>& plans);
    static platform::Routine Restore(platform::Ref<ProjectPlanWindow> self,
                                     std::shared_ptr<ProjectPlan> plan);
    void AfterRestore(const ProjectPlan& plan);
};

}  // namespace furnish
