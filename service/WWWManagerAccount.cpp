// The account operations of the service manager.
#include "service/DEncrypt.h"
#include "service/PendingRequest.h"
#include "service/WWWManager.h"

namespace furnish {
namespace {

using platform::Ref;
using platform::Routine;

// Skips an empty callback, so callers may pass none. It returns void, which lets the reply lambdas
// report and leave in one statement with "return Call(...)".
template <class CallBack, class... Args>
void Call(const CallBack& callBack, Args&&... args) {
    if (callBack) callBack(std::forward<Args>(args)...);
}

// Login, registration and both password changes use this one form with the same key. Changing it
// for one of them would make that operation send a different text for the same password.
std::string Digest(const std::string& password) {
    return DEncrypt::EncryptPassword(WebParameter::ScrectKey, password);
}

}  // namespace

// Common end of both sign-ins. WWWVerify judges the envelope first, and the lambda can still turn
// its Success into Disconnect when "Data" lacks a token. A Fail passes on with the service's
// message.
void WWWManager::SignInReply(Ref<WWWManager> self, const platform::HttpRequest& request,
                             std::string_view label, const RespondsCallBack& callBack) {
    // Capturing by reference is sound because WWWVerify calls the lambda before it returns and
    // does not keep it.
    WWWVerify(request, label, [&](WebResponds result, const std::string& log) {
        if (result != WebResponds::Success) return Call(callBack, result, log);
        std::optional<Json> data = ReplyData(request);
        // A success that hands out no token signs nobody in.
        if (!data || JsonText(*data, "Token").empty()) return Call(callBack, WebResponds::Disconnect, "");
        // Stored before the callback runs, so an operation started from the callback already sends
        // the new token. If the manager is gone, the callback still hears Success.
        if (self) {
            self->Token = JsonText(*data, "Token");
            self->UserInfo = UserFrom(*data);
        }
        Call(callBack, WebResponds::Success, "");
    });
}

// The routine runs on the caller's component, so the manager may go away during the wait; the Ref
// lets SignInReply test for that. The text parameters are taken by value because the coroutine
// must own them across its suspension.
Routine WWWManager::PasswordLogin(std::string username, std::string password, RespondsCallBack callBack) {
    Ref<WWWManager> self(this);
    Json body;
    body["UserAccount"] = username;
    body["Password"] = Digest(password);
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/Login", body));
    co_await request.Operation();
    SignInReply(self, *request, "密码登录", callBack);
}

Routine WWWManager::PhoneLogin(std::string phoneNum, std::string phoneCode, RespondsCallBack callBack) {
    Ref<WWWManager> self(this);
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/SmsCodeLogin",
                                                        {"PhoneNo", "phoneCode"}, {phoneNum, phoneCode}));
    co_await request.Operation();
    SignInReply(self, *request, "短信登录", callBack);
}

// The account, the digested password and the phone number travel in the JSON body, while the code
// goes in the separate name and value lists. Registering signs nobody in: Token and UserInfo stay
// as they were.
Routine WWWManager::Register(std::string userAccount, std::string password, std::string phoneNum,
                             std::string randomCode, RespondsCallBack callBack) {
    Json body;
    body["UserAccount"] = userAccount;
    body["Password"] = Digest(password);
    body["PhoneNo"] = phoneNum;
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/RegisterCustomer",
                                                        {"RandomCode"}, {randomCode}, WriteJson(body)));
    co_await request.Operation();
    WWWVerify(*request, "注册", callBack);
}

// Sends the token it is given, not the member. The member is replaced only when the reply brings a
// new one, so a failed refresh leaves the old token in place. On failure the callback gets the
// result with an empty text, not the service's message.
Routine WWWManager::RefreshToken(std::string token, GetTextCallBack callBack) {
    Ref<WWWManager> self(this);
    PendingRequest request(
        WebParameter::GetWebRequest(WebParameter::UserIP + "Api/ApiUser/RefreshToken", {"Token"}, {token}));
    co_await request.Operation();
    WWWVerify(*request, "更新Token", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> data = ReplyData(*request);
        // A missing "Data" object and an empty token both end up as an empty string, so one test
        // turns either into Disconnect.
        std::string issued = data ? JsonText(*data, "Token") : std::string();
        if (issued.empty()) return Call(callBack, WebResponds::Disconnect, std::string());
        if (self) self->Token = issued;
        Call(callBack, WebResponds::Success, issued);
    });
}

// Points UserInfo at the user from the reply and leaves Token alone. Code that still holds the
// earlier pointer keeps seeing the earlier user.
Routine WWWManager::GetUserInfo(std::string token, RespondsCallBack callBack) {
    Ref<WWWManager> self(this);
    PendingRequest request(
        WebParameter::GetWebRequest(WebParameter::UserIP + "api/ApiUser/GetUserInfo", {"Token"}, {token}));
    co_await request.Operation();
    WWWVerify(*request, "获取用户信息", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> data = ReplyData(*request);
        if (!data) return Call(callBack, WebResponds::Disconnect, std::string());
        if (self) self->UserInfo = UserFrom(*data);
        Call(callBack, WebResponds::Success, std::string());
    });
}

// Sends `path` as text and opens no file. UserInfo is not touched, so its PicturePath shows the
// earlier picture until a user record or a sign-in reply replaces it.
Routine WWWManager::UpdateHeadPic(std::string path, RespondsCallBack callBack) {
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/UpdateAvatar",
                                                        {"Token", "Avatar"}, {Token, path}));
    co_await request.Operation();
    WWWVerify(*request, "更换头像", callBack);
}

Routine WWWManager::UpdatePassword(std::string /*username: the service takes the phone number*/,
                                   std::string phoneNum, std::string randomCode, std::string newPassword,
                                   RespondsCallBack callBack) {
    // Token is read while the request is built, before the wait, so a refresh that completes
    // meanwhile does not alter this request.
    PendingRequest request(
        WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/UpdatePassWordRandomCode",
                                     {"Token", "PhoneNo", "RandomCode", "NewPassword"},
                                     {Token, phoneNum, randomCode, Digest(newPassword)}));
    co_await request.Operation();
    WWWVerify(*request, "修改密码", callBack);
}

// Unlike UpdatePassword it sends no token, only the phone number and the code, so it does not
// depend on the signed-in state.
Routine WWWManager::ResetPassword(std::string phoneNum, std::string randomCode, std::string newPassword,
                                  RespondsCallBack callBack) {
    PendingRequest request(WebParameter::PostWebRequest(WebParameter::UserIP + "Api/ApiUser/ResetPassword",
                                                        {"PhoneNo", "RandomCode", "NewPassword"},
                                                        {phoneNum, randomCode, Digest(newPassword)}));
    co_await request.Operation();
    WWWVerify(*request, "重置密码", callBack);
}

Routine WWWManager::GetVerification(std::string phoneNum, RespondsCallBack callBack) {
    // This path brings its own leading slash, unlike those joined to UserIP and ArIP, so keep the
    // join in mind when changing the address constant.
    PendingRequest request(WebParameter::GetWebRequest(
        WebParameter::VerificationIP + "/api/BaseData/GetSmsCode", {"phoneNo"}, {phoneNum}));
    co_await request.Operation();
    WWWVerify(*request, "获取验证码", callBack);
}

// Hands the text to the callback and stores nothing; FetchProtocol does the storing. FetchProtocol
// also clears its busy flag only in that callback, so each path through the reply must report, or
// later fetches would just queue behind one that never ends.
Routine WWWManager::GetProtocol(GetTextCallBack callBack) {
    platform::HttpRequestSpec spec;
    spec.url = WebParameter::ArIP + "api/BaseData/GetAgreement";
    PendingRequest request(std::move(spec));
    co_await request.Operation();
    WWWVerify(*request, "获取协议", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> data = ReplyData(*request);
        // Reporting Disconnect here makes FetchProtocol keep the agreement text it already has.
        if (!data) return Call(callBack, WebResponds::Disconnect, std::string());
        Call(callBack, WebResponds::Success, JsonText(*data, "AgreementContent"));
    });
}

}  // namespace furnish
