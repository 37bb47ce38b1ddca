#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "service/CallBacks.h"
#include "service/Category.h"
#include "service/ModelInfo.h"
#include "service/ProjectPlan.h"
#include "service/User.h"
#include "service/WebParameter.h"
#include "service/WebResponds.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// The app's one service manager: the signed-in state, the agreement text and one operation per
// service call. It lives in the first scene and survives every scene load; a copy brought by a
// later load of that scene removes itself.
//
// Each operation is a routine the caller starts on one of its own components:
//     StartRoutine(WWWManager::Instance()->PasswordLogin(user, password, callBack));
// so that it ends, without calling back, if that component goes away first. It sends one
// request, waits for it without blocking the frame, and calls back exactly once otherwise.
class WWWManager : public MonoSingleton<WWWManager> {
public:
    std::string Token = WebParameter::DefaultToken;  // sent as "Token" by the operations that need it
    std::shared_ptr<User> UserInfo;                  // none until a sign-in or a user record
    std::string Protocol;                            // the user agreement, fetched at start
    std::vector<std::shared_ptr<Category>> CategorieList;

    // The response check of a completed request: calls `callBack` once with Success (status 200,
    // "ReturnCode" reads "0"), Fail with the service's "ErrorMessage" (any other "ReturnCode"),
    // or Disconnect with the empty text (any other status, or a reply that is no envelope), and
    // then writes its debug lines under the label `log`.
    static void WWWVerify(const platform::HttpRequest& request, std::string_view log,
                          const RespondsCallBack& callBack);

    // Account operations.
    platform::Routine PasswordLogin(std::string username, std::string password, RespondsCallBack callBack);
    platform::Routine PhoneLogin(std::string phoneNum, std::string phoneCode, RespondsCallBack callBack);
    platform::Routine Register(std::string userAccount, std::string password, std::string phoneNum,
                               std::string randomCode, RespondsCallBack callBack);
    platform::Routine RefreshToken(std::string token, GetTextCallBack callBack);
    platform::Routine GetUserInfo(std::string token, RespondsCallBack callBack);
    platform::Routine UpdateHeadPic(std::string path, RespondsCallBack callBack);
    platform::Routine UpdatePassword(std::string username, std::string phoneNum, std::string randomCode,
                                     std::string newPassword, RespondsCallBack callBack);
    platform::Routine ResetPassword(std::string phoneNum, std::string randomCode, std::string newPassword,
                                    RespondsCallBack callBack);
    platform::Routine GetVerification(std::string phoneNum, RespondsCallBack callBack);
    platform::Routine GetProtocol(GetTextCallBack callBack);
    // Fetches the agreement into Protocol on the manager; a fetch already under way is not
    // repeated. `done` (optional) hears the result of the fetch that runs.
    void FetchProtocol(std::function<void(WebResponds)> done = {});
    bool ProtocolFetching() const { return protocolFetching_; }

    // Catalogue. GetARData loads the whole tree on the manager, returning at once: it empties
    // CategorieList and asks for the first level; every first-level category that arrives asks
    // for its second level, every second-level one for its filter values, all in flight
    // together. `callBack` hears once, `callBack2` once per first-level category (with its
    // list, empty on failure), `callBack3` once per second-level one, in the order the replies
    // arrive. A failed branch reports itself and stops; the others go on.
    void GetARData(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                   GetBaseDataCallBack callBack3);
    platform::Routine GetModelCategory(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                                       GetBaseDataCallBack callBack3);
    platform::Routine GetModelCategoryLevel2(std::shared_ptr<Category> category,
                                             GetCategoryLevel2CallBack callBack2,
                                             GetBaseDataCallBack callBack3);
    platform::Routine GetBaseData(std::shared_ptr<Category2> category2, GetBaseDataCallBack callBack3);
    // One page of models for a category and filters (empty ids filter nothing); `pageIndex`
    // counts from "1". The callback always gets a new list, empty on failure.
    platform::Routine GetVRModelListByPage(std::string pCategoryId, std::string categoryId,
                                           std::string brandId, std::string styleId, std::string colorId,
                                           std::string serviceId, std::string pageIndex, std::string pageSize,
                                           GetModInfoCallBack callBack);
    // The service's detail record of one model, written to the log; `callBack` is never called.
    platform::Routine GetVRModelListByID(std::string id, RespondsCallBack callBack);

    // Design plans, under the signed-in user (the service goes by the token). The list reports
    // once with bare entries (ids only), empty on failure; the detail reports only on Success,
    // with a new plan (the entry passed in is left as it is); a submission goes straight to the
    // response check. The lower-case forms are routines for the caller to start; the upper-case
    // ones start them on the manager.
    platform::Routine getProgramList(std::string pageIndex, std::string pageSize,
                                     GetProjectPlanListCallBack callBack);
    platform::RoutineHandle GetProgramList(std::string pageIndex, std::string pageSize,
                                           GetProjectPlanListCallBack callBack);
    platform::Routine getProgramDetial(std::shared_ptr<ProjectPlan> plan, GetProjectPlanCallBack callBack);
    platform::RoutineHandle GetProgramDetial(std::shared_ptr<ProjectPlan> plan,
                                             GetProjectPlanCallBack callBack);
    // A new plan of the arrangement, named "方案" and the local time (see PlanJson).
    platform::Routine AddProgram(std::vector<ProjectPlanData> modelDataList, RespondsCallBack callBack);
    // Renames plan `id` and names its models; the copies the service holds stay. No screen uses it.
    platform::Routine UpdateProgram(std::string id, std::string programName, std::string userName,
                                    std::string phoneNo, std::vector<std::shared_ptr<ModelInfo>> models,
                                    RespondsCallBack callBack);

    // Picture upload and share cards. The upload parameters (compact JSON text of "Data", which
    // holds "projectCode" and "pictureToken"; a reply without either is Disconnect) are short-lived
    // and open one upload to the picture service.
    platform::Routine GetPictureServiceToken(GetTextCallBack callBack);
    // Each upload waits for the end of the frame, then sends {"base64img": the bytes in Base64};
    // on Success the picture's name on the service.
    platform::Routine UploadTexture(std::vector<std::uint8_t> fileByte, std::string projectCode,
                                    std::string token, GetURLCallBack callBack);
    // The picture file at `path`, read when the frame has ended; an unreadable file is Fail and
    // nothing is sent.
    platform::Routine UploadTexture(std::string path, std::string projectCode, std::string token,
                                    GetURLCallBack callBack);
    // The mall's upload, with no parameters: on Success the text of "Data".
    platform::Routine UploadTexture(std::vector<std::uint8_t> fileByte, GetURLCallBack callBack);
    // The share card of the plan `programId` with the uploaded picture `programPicture`.
    platform::Routine GetShareInfo(std::string programId, std::string programPicture,
                                   GetShareInfoCallBack callBack);

    // Downloads, run on the manager (see WebParameter for what each reports).
    platform::RoutineHandle DownLoadAB(std::string url, DownLoadModelAssetCallBack callBack);
    platform::RoutineHandle DownloadTexture2(std::string address, DownLoadTextureCallBack callBack);
    platform::RoutineHandle DownloadTexture(std::string address, GetTextureCallBack callBack);
    // A picture without the cache: Success with the decoded picture, Fail when none arrived or
    // it is no picture.
    platform::Routine downloadTexture(std::string ip, GetTextureCallBack callBack);

    // Start-up: a duplicate removes itself; the survivor is kept across scene loads.
    void Awake() override;
    // Start-up: 60 frames per second, a screen that never sleeps, the agreement fetched.
    void Start() override;

protected:
    // The "Data" member of a completed reply when it is an object; none otherwise.
    static std::optional<Json> ReplyData(const platform::HttpRequest& request);
    // The array a successful reply holds at "Data" (`inner` empty) or at "Data"."<inner>"; none
    // when the reply has no such array.
    static std::optional<Json> ReplyArray(const platform::HttpRequest& request, std::string_view inner = {});
    // The user a sign-in or user-record reply's "Data" describes.
    static std::shared_ptr<User> UserFrom(const Json& data);
    // The reply of either sign-in: on Success the new token and user go to `self` (when it is
    // still there) before `callBack` hears of it.
    static void SignInReply(platform::Ref<WWWManager> self, const platform::HttpRequest& request,
                            std::string_view label, const RespondsCallBack& callBack);

private:
    // The picture service's upload of `fileByte` with its two parameters.
    static platform::Routine SendPicture(std::vector<std::uint8_t> fileByte, std::string projectCode,
                                         std::string token, GetURLCallBack callBack);

    // The tree's lower levels, each on the request already sent for it when there is one.
    platform::Routine CategoryLevel2(std::shared_ptr<Category> category, GetCategoryLevel2CallBack callBack2,
                                     GetBaseDataCallBack callBack3,
                                     std::shared_ptr<platform::HttpRequest> sent);
    platform::Routine BaseData(std::shared_ptr<Category2> category2, GetBaseDataCallBack callBack3,
                               std::shared_ptr<platform::HttpRequest> sent);

    bool duplicate_ = false;
    platform::RoutineHandle treeLoad_;  // the first-level query of the latest GetARData
    bool protocolFetching_ = false;
    std::vector<std::function<void(WebResponds)>> protocolWaiters_;
};

}  // namespace furnish
