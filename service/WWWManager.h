#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "service/CallBacks.h"
#include "service/User.h"
#include "service/WebParameter.h"
#include "service/WebResponds.h"
#include "ui/MonoSingleton.h"

namespace furnish {

struct Category;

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

    // Start-up: a duplicate removes itself; the survivor is kept across scene loads.
    void Awake() override;
    // Start-up: 60 frames per second, a screen that never sleeps, the agreement fetched.
    void Start() override;

protected:
    // The "Data" member of a completed reply when it is an object; none otherwise.
    static std::optional<Json> ReplyData(const platform::HttpRequest& request);
    // The user a sign-in or user-record reply's "Data" describes.
    static std::shared_ptr<User> UserFrom(const Json& data);
    // The reply of either sign-in: on Success the new token and user go to `self` (when it is
    // still there) before `callBack` hears of it.
    static void SignInReply(platform::Ref<WWWManager> self, const platform::HttpRequest& request,
                            std::string_view label, const RespondsCallBack& callBack);

private:
    bool duplicate_ = false;
};

}  // namespace furnish
