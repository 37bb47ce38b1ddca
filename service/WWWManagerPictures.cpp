// The picture upload and share-card operations of the service manager.
#include "platform/assets/FileBytes.h"
#include "platform/engine/Debug.h"
#include "service/Base64.h"
#include "service/PendingRequest.h"
#include "service/ShareInfo.h"
#include "service/WWWManager.h"

namespace furnish {
namespace {

using platform::Routine;

// Each label names its operation to WWWVerify; the first two also open the log lines written here,
// so both read alike.
constexpr std::string_view ParameterLabel = "获取服务器上传图片参数";
constexpr std::string_view UploadLabel = "上传图片";
constexpr std::string_view ShareInfoLabel = "获取分享信息";

// A picture file larger than this would not fit the services' request limit once in Base64.
constexpr std::uint64_t MaxUploadFileBytes = 6u * 1024u * 1024u;

// Skips an empty callback; since it returns nothing, the reply lambdas can end with `return
// Call(...)`.
template <class CallBack, class... Args>
void Call(const CallBack& callBack, Args&&... args) {
    if (callBack) callBack(std::forward<Args>(args)...);
}

// {"base64img": the bytes in Base64}; no bytes still send the member, as "".
Json UploadBody(std::span<const std::uint8_t> bytes) {
    Json body;
    // Base64 turns every 3 bytes into 4 characters, so a file at the limit of 6,291,456 bytes
    // becomes 8,388,608 characters before the JSON around it.
    body["base64img"] = Base64::Encode(bytes);
    return body;
}

// One source for the address, shared by the request and by the line UploadTexture logs before it.
std::string PictureUploadAddress() {
    return WebParameter::PictureServiceIP + "api/Picture/UploadPicture";
}

}  // namespace

// Fetches what an upload to the picture service needs. The callback gets the reply's data as JSON
// text, from which the caller reads projectCode and pictureToken to pass to UploadTexture.
Routine WWWManager::GetPictureServiceToken(GetTextCallBack callBack) {
    PendingRequest request(WebParameter::GetWebRequest(
        WebParameter::ArIP + "api/BaseData/GetPictureServiceToken", {"Token"}, {Token}));
    co_await request.Operation();
    WWWVerify(*request, ParameterLabel, [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> data = ReplyData(*request);
        // Without both parameters no upload can be made: the reply is as good as none.
        if (!data || !HasJsonText(*data, "projectCode") || !HasJsonText(*data, "pictureToken")) {
            platform::Debug::Log(std::string(ParameterLabel) +
                                 ": the reply lacks projectCode or pictureToken");
            return Call(callBack, WebResponds::Disconnect, std::string());
        }
        Call(callBack, WebResponds::Success, WriteJson(*data));
    });
}

// Uploads bytes already in memory. It waits for the end of the frame first, then lets SendPicture
// do the request and the reporting.
Routine WWWManager::UploadTexture(std::vector<std::uint8_t> fileByte, std::string projectCode,
                                  std::string token, GetURLCallBack callBack) {
    co_await platform::EndOfFrame{};
    platform::Debug::Log(PictureUploadAddress());
    // Awaited rather than started apart, so this routine finishes only after the upload has been
    // reported, and stopping it covers the upload too.
    co_await SendPicture(std::move(fileByte), std::move(projectCode), std::move(token), std::move(callBack));
}

Routine WWWManager::UploadTexture(std::string path, std::string projectCode, std::string token,
                                  GetURLCallBack callBack) {
    co_await platform::EndOfFrame{};
    // The file is read only after the wait, so it must still exist at the end of the frame and not
    // just when the routine is created.
    auto bytes = platform::ReadFileBytes(path, MaxUploadFileBytes);
    if (!bytes) {
        // Nothing was sent: the picture cannot be read, so no upload could succeed.
        platform::Debug::Log(std::string(UploadLabel) + "：失败：" + path + ": " + bytes.Error());
        Call(callBack, WebResponds::Fail, std::string());
        co_return;
    }
    co_await SendPicture(std::move(bytes).Value(), std::move(projectCode), std::move(token),
                         std::move(callBack));
}

// Sends to the user service instead of the picture service: no project code or token goes with it,
// and the picture name is expected directly as the text of "Data".
Routine WWWManager::UploadTexture(std::vector<std::uint8_t> fileByte, GetURLCallBack callBack) {
    co_await platform::EndOfFrame{};
    PendingRequest request(
        WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiMall/UploadImage", UploadBody(fileByte)));
    co_await request.Operation();
    WWWVerify(*request, UploadLabel, [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        // The text is parsed whole because the name sits at its top level; a reply
        // {"Data":"a.png"} reports Success with "a.png".
        std::optional<Json> reply = ParseJson(request->Text());
        std::string name = reply ? JsonText(*reply, "Data") : std::string();
        // Covers both an unreadable reply and one without a name, since each leaves the text
        // empty.
        if (name.empty()) return Call(callBack, WebResponds::Disconnect, std::string());
        Call(callBack, WebResponds::Success, name);
    });
}

// The common end of the two picture-service uploads. Project code and token travel in the query
// string, the picture in the JSON body; the callback gets the stored picture's name, or an empty
// text with any result but Success.
Routine WWWManager::SendPicture(std::vector<std::uint8_t> fileByte, std::string projectCode,
                                std::string token, GetURLCallBack callBack) {
    PendingRequest request(WebParameter::PostWebRequest(PictureUploadAddress(), {"ProjectCode", "Token"},
                                                        {projectCode, token},
                                                        WriteJson(UploadBody(fileByte))));
    co_await request.Operation();
    WWWVerify(*request, UploadLabel, [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> data = ReplyData(*request);
        std::string name = data ? JsonText(*data, "PictureName") : std::string();
        // A stored picture always has a name; a success without one cannot be shown anywhere.
        if (name.empty()) return Call(callBack, WebResponds::Disconnect, std::string());
        Call(callBack, WebResponds::Success, name);
    });
}

// Asks the service to generate the share card of a plan. Only the token is in the query; the
// plan's id and picture go in the body. The callback gets a ShareInfo on Success and null
// otherwise.
Routine WWWManager::GetShareInfo(std::string programId, std::string programPicture,
                                 GetShareInfoCallBack callBack) {
    Json body;
    body["ProgramId"] = programId;
    body["ProgramPicture"] = programPicture;
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::ArIP + "api/BaseData/GenerateShareInfo",
                                                        {"Token"}, {Token}, WriteJson(body)));
    co_await request.Operation();
    WWWVerify(*request, ShareInfoLabel, [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, nullptr);
        std::optional<Json> data = ReplyData(*request);
        // A success without usable data counts as a lost connection, so a Success never comes with
        // a null card.
        if (!data) return Call(callBack, WebResponds::Disconnect, nullptr);
        platform::Debug::Log(request->Text());
        Call(callBack, WebResponds::Success,
             std::make_shared<ShareInfo>(JsonText(*data, "Title"), JsonText(*data, "Description"),
                                         JsonText(*data, "Url"), JsonText(*data, "Logo")));
    });
}

}  // namespace furnish
