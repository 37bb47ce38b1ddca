#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/social/ShareSDK.h"
#include "platform/widgets/Toggle.h"
#include "service/WebResponds.h"
#include "ui/BasePanel.h"
#include "ui/MonoSingleton.h"

namespace furnish {

struct ShareInfo;

// Sends the app's content to WeChat through the sharing SDK on its own object. A plan share takes
// a screenshot of the room without the interface, uploads it, asks the service for the plan's
// share card and opens the platform menu with it; a picture share opens the menu with a picture
// file. What the SDK reports only goes to the debug log; a card that cannot be made shows one
// dialog.
class ShareManager : public MonoSingleton<ShareManager> {
public:
    static constexpr const char* SpinnerTitle = "正在生成分享信息";
    static constexpr const char* SpinnerMessage = "正稍等";
    static constexpr const char* FailureMessage = "获取分享内容失败";
    static constexpr int MenuX = 100;
    static constexpr int MenuY = 100;

    // The personal centre is built above the sharing screens: the app says how to find it (through
    // the panel manager, not shown) and which toggle opens its plan list.
    struct PersonalCentre {
        platform::Ref<BasePanel> panel;
        platform::Ref<platform::Toggle> ProjectPlanTg;
    };
    static inline std::function<PersonalCentre()> FindPersonalCentre;

    platform::Ref<platform::ShareSDK> ssdk;

    // Takes the SDK of its own object, registers the five result handlers and becomes where the
    // screens below send their shares (ShareHooks).
    void Init();
    void Start() override;

    void SharePlan(const std::string& id);
    // Screenshot, share card, menu; the replies go on after the routine has ended.
    platform::Routine GetPlanInfoShare(std::string id);
    void ShareURL(const std::string& title, const std::string& des, const std::string& imageUrl,
                  const std::string& url);
    void ShareImage(const std::string& path);
    void OnAuthClick();
    static void PrintInfo(const std::string& info);

private:
    // One plan share as its replies carry it on.
    struct PlanShare {
        std::string id;
        std::vector<std::uint8_t> png;
        std::string pictureName;
    };

    static platform::Routine PlanShareRoutine(platform::Ref<ShareManager> self, std::string id);
    static void ParameterReply(platform::Ref<ShareManager> self, std::shared_ptr<PlanShare> share,
                               WebResponds result, const std::string& text);
    static void UploadReply(platform::Ref<ShareManager> self, std::shared_ptr<PlanShare> share,
                            WebResponds result, const std::string& name);
    static void CardReply(platform::Ref<ShareManager> self, std::shared_ptr<PlanShare> share,
                          WebResponds result, std::shared_ptr<ShareInfo> info);
    // Hides the spinner and shows the one failure dialog.
    static void ShowFailure();
    // Writes the handler's line for a result, if any.
    static void LogResult(platform::ResponseState state, const platform::ResultTable& result,
                          const std::vector<std::string>& success);
};

}  // namespace furnish
