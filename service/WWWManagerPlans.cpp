// The design-plan operations of the service manager.
#include <ctime>

#include "platform/engine/Debug.h"
#include "service/PendingRequest.h"
#include "service/PlanJson.h"
#include "service/ProjectPlan.h"
#include "service/WWWManager.h"

namespace furnish {
namespace {

using platform::Debug;
using platform::Routine;

// Returns a reference, so the empty text must be static to outlive the call. Otherwise the
// reference points into the User and is valid only as long as that object.
const std::string& PhoneOf(const std::shared_ptr<User>& user) {
    static const std::string none;
    return user ? user->PhoneNo : none;
}

}  // namespace

Routine WWWManager::getProgramList(std::string pageIndex, std::string pageSize,
                                   GetProjectPlanListCallBack callBack) {
    // The phone number serves as user name as well. With nobody signed in it is empty, and
    // GetWebRequest then leaves both parameters out.
    const std::string phone = PhoneOf(UserInfo);
    PendingRequest request(
        WebParameter::GetWebRequest(WebParameter::ArIP + "Api/ApiProgram/GetProgramList",
                                    {"Token", "UserName", "PhoneNo", "PageIndex", "PageSize"},
                                    {Token, phone, phone, pageIndex, pageSize}));
    co_await request.Operation();
    std::vector<std::shared_ptr<ProjectPlan>> plans;
    WWWVerify(*request, "获取方案列表", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) {
            std::optional<Json> list = ReplyArray(*request, "Data");
            // The loop below then has nothing to add, and the callback gets Disconnect with an
            // empty list.
            if (!list) result = WebResponds::Disconnect;
            for (const Json& item : list ? *list : Json::array()) {
                // Only the Id is taken from the list; the other fields stay empty until
                // getProgramDetial loads the plan by that Id.
                if (item.is_object())
                    plans.push_back(std::make_shared<ProjectPlan>(JsonText(item, "Id"), "", "",
                                                                  std::vector<ProjectPlanData>{}));
            }
        }
        if (callBack) callBack(result, plans);
    });
}

platform::RoutineHandle WWWManager::GetProgramList(std::string pageIndex, std::string pageSize,
                                                   GetProjectPlanListCallBack callBack) {
    return StartRoutine(getProgramList(std::move(pageIndex), std::move(pageSize), std::move(callBack)));
}

// Loads one plan in full. The callback is called for a loaded plan only, so a caller must not wait
// for it to learn of a failure. A null plan gives an empty ProgramId, which GetWebRequest omits.
Routine WWWManager::getProgramDetial(std::shared_ptr<ProjectPlan> plan, GetProjectPlanCallBack callBack) {
    PendingRequest request(WebParameter::GetWebRequest(WebParameter::ArIP + "Api/ApiProgram/GetProgramDetail",
                                                       {"Token", "ProgramId"},
                                                       {Token, plan ? plan->ID : ""}));
    co_await request.Operation();
    WWWVerify(*request, "获取方案详细内容", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return;
        std::optional<Json> data = ReplyData(*request);
        // Missing data and data that describes no plan both end as an empty optional, handled
        // together below.
        std::optional<ProjectPlan> detail = data ? PlanJson::ReadDetail(*data) : std::nullopt;
        if (!detail) {
            Debug::Log("获取方案详细内容：the reply describes no plan");
            return;
        }
        // The result is a new object; the plan passed in keeps its content.
        if (callBack) callBack(WebResponds::Success, std::make_shared<ProjectPlan>(std::move(*detail)));
    });
}

platform::RoutineHandle WWWManager::GetProgramDetial(std::shared_ptr<ProjectPlan> plan,
                                                     GetProjectPlanCallBack callBack) {
    return StartRoutine(getProgramDetial(std::move(plan), std::move(callBack)));
}

// Saves a new plan under a name made from the current time, for the signed-in user's phone number.
Routine WWWManager::AddProgram(std::vector<ProjectPlanData> modelDataList, RespondsCallBack callBack) {
    const Json body =
        PlanJson::NewPlanBody(PlanJson::ProgramName(std::time(nullptr)), PhoneOf(UserInfo), modelDataList);
    // The log gets the text LoggedBody makes of the body, while the request below carries the body
    // itself.
    Debug::Log(PlanJson::LoggedBody(body));
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::ArIP + "Api/ApiProgram/SubmitProgram",
                                                        {"Token"}, {Token}, WriteJson(body)));
    co_await request.Operation();
    // The callback goes straight to WWWVerify, as nothing in the reply has to be read here.
    WWWVerify(*request, "添加方案", callBack);
}

// Posts to the same address as AddProgram; the body, built with the plan's id, is what differs.
// Name, user and phone come from the caller and not from UserInfo.
Routine WWWManager::UpdateProgram(std::string id, std::string programName, std::string userName,
                                  std::string phoneNo, std::vector<std::shared_ptr<ModelInfo>> models,
                                  RespondsCallBack callBack) {
    // The shared models are read here, before the wait, so later changes to them do not reach the
    // request.
    const Json body = PlanJson::UpdateBody(id, programName, userName, phoneNo, models);
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::ArIP + "Api/ApiProgram/SubmitProgram",
                                                        {"Token"}, {Token}, WriteJson(body)));
    co_await request.Operation();
    WWWVerify(*request, "修改方案", callBack);
}

}  // namespace furnish
