/*
 * Drives a test console: clicks send sample shares to the sharing SDK, and its answers come back
 * through five handlers into one label or the log. Start runs Init, which finds the SDK and sets
 * the handlers, then InitBtns, which ties the buttons to their actions. The click methods build
 * their content from SampleSettings and test ssdk, the reference Init stored, before they use it.
 * Four of the handlers end in ReportOutcome; share results take a path of their own, mostly to the
 * log.
 */
#include "share/SDKManager.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "share/SocialReport.h"

namespace furnish {

using platform::PlatformType;
using platform::ResponseState;
using platform::ResultTable;

namespace {

// The menus of the console, placed as every menu of the app is.
constexpr int MenuX = 100;
constexpr int MenuY = 100;

}  // namespace

void SDKManager::Start() {
    Init();
    InitBtns();
}

void SDKManager::Init() {
    platform::GameObject* camera = platform::GameObject::Find("Main Camera");
    ssdk = camera ? camera->GetComponent<platform::ShareSDK>() : nullptr;
    // With no camera, or a camera without the SDK, ssdk stays empty and no handler is set. Start
    // still goes on to InitBtns, so the buttons can be clicked, and each action's own test of ssdk
    // stops it.
    if (!ssdk) {
        Report("no sharing SDK on \"Main Camera\"");
        return;
    }
    // The handlers stay with the SDK after Init returns, so they hold a Ref rather than a bare
    // this and test it on each call; an answer that finds it empty is dropped.
    platform::Ref<SDKManager> self(this);
    ssdk->authHandler = [self](int, ResponseState state, PlatformType type, const ResultTable& result) {
        if (self) self->AuthResultHandler(state, type, result);
    };
    // The platform is passed on only where the reported line names it: for authorization and for
    // user info.
    ssdk->shareHandler = [self](int, ResponseState state, PlatformType, const ResultTable& result) {
        if (self) self->ShareResultHandler(state, result);
    };
    ssdk->showUserHandler = [self](int, ResponseState state, PlatformType type, const ResultTable& result) {
        if (self) self->GetUserInfoResultHandler(state, type, result);
    };
    ssdk->getFriendsHandler = [self](int, ResponseState state, PlatformType, const ResultTable& result) {
        if (self) self->GetFriendsResultHandler(state, result);
    };
    ssdk->followFriendHandler = [self](int, ResponseState state, PlatformType, const ResultTable& result) {
        if (self) self->FollowFriendResultHandler(state, result);
    };
}

void SDKManager::InitBtns() {
    platform::Ref<SDKManager> self(this);
    // Registers a member function as the click action and skips a button that was not assigned.
    // The listener copies self and action, because the locals of InitBtns are gone by the time of
    // a click.
    auto wire = [&](const platform::Ref<platform::Button>& button, void (SDKManager::*action)()) {
        if (button)
            button->onClick.AddListener([self, action] {
                if (self) ((*self).*action)();
            });
    };
    wire(smsBtn, &SDKManager::OnClickWeChatBtn2);
    wire(weChatBtn, &SDKManager::OnClickWeChatBtn4);
    wire(emailBtn, &SDKManager::OnClickWeChatBtn3);
    wire(smsContentBtn, &SDKManager::OnClickWeChatBtn);
}

platform::ShareContent SDKManager::GetShareInfo(const std::string& platformType) {
    platform::ShareContent content;
    content.text = "this is a test string.";
    content.imageUrl = SampleSettings.imageUrl;
    // The argument ends up only in the title: " SMS " gives "test title: SMS ", while the link,
    // picture and text are the same for every caller.
    content.title = "test title:" + platformType;
    content.titleUrl = SampleSettings.url;
    content.site = SampleSettings.siteName;
    content.siteUrl = SampleSettings.url;
    content.url = SampleSettings.url;
    content.comment = "test description";
    content.contentType = platform::ContentType::Webpage;
    return content;
}

void SDKManager::OnClickWeChatBtn() {
    if (ssdk) ssdk->ShowPlatformList({PlatformType::WeChat}, GetShareInfo("we chat"), MenuX, MenuY);
}

void SDKManager::OnClickWeChatBtn2() {
    if (!ssdk) return;
    platform::ShareFields mini;
    mini.title = "MiniProgram";
    mini.text = "test MiniProgram";
    mini.url = SampleSettings.url;
    mini.miniProgramPath = "pages/index/index";
    mini.imageUrl = SampleSettings.thumbImageUrl;
    mini.miniProgramHdImageUrl = SampleSettings.hdThumbImageUrl;
    mini.miniProgramUserName = SampleSettings.miniProgramId;
    mini.miniProgramWithShareTicket = true;
    mini.miniProgramType = 0;
    mini.contentType = platform::ContentType::MiniProgram;
    platform::ShareContent content;
    // The fields are stored under WeChat, and the general fields of content stay unset, so this
    // call and Share must name the same platform.
    content.SetShareContentCustom(PlatformType::WeChat, mini);
    ssdk->Share(PlatformType::WeChat, content);
}

void SDKManager::OnClickWeChatBtn3() {
    if (!ssdk) return;
    platform::ShareContent content;
    content.text = "this is a test string.";
    content.title = "test title";
    content.imageUrl = SampleSettings.imageUrl;
    content.url = SampleSettings.url;
    content.contentType = platform::ContentType::Webpage;
    ssdk->Share(PlatformType::WeChat, content);
}

void SDKManager::OnClickWeChatBtn4() {
    if (ssdk) ssdk->ShowPlatformList({PlatformType::WeChatMoments}, GetShareInfo("we chat"), MenuX, MenuY);
}

void SDKManager::OnClickTestMsgBtn() {
    // Reported before the SDK is tested, so the label confirms the click even when nothing can be
    // sent.
    Report("OnClickTestMsgBtn");
    if (ssdk) ssdk->ShowPlatformList({PlatformType::SMS}, GetShareInfo(" SMS "), MenuX, MenuY);
}

void SDKManager::OnClickEmailBtn() {
    Report("OnClickEmailBtn");
    if (ssdk) ssdk->ShowPlatformList({PlatformType::Mail}, GetShareInfo("mail"), MenuX, MenuY);
}

void SDKManager::OnClickShowContentBtn() {
    Report("OnClickShowContentBtn");
    // Goes straight to SMS, unlike OnClickTestMsgBtn, which opens the menu for it.
    if (ssdk) ssdk->Share(PlatformType::SMS, GetShareInfo("SMS"));
}

void SDKManager::Report(const std::string& text) {
    if (infoText) infoText->SetText(text);
}

void SDKManager::ReportOutcome(ResponseState state, const ResultTable& result, const std::string& success) {
    // LineFor may give no line, or an empty one; in both cases the label keeps its earlier text.
    std::optional<std::string> line = SocialReport::LineFor(state, result, success);
    if (line && !line->empty()) Report(*line);
}

void SDKManager::AuthResultHandler(ResponseState state, PlatformType type, const ResultTable& result) {
    // A success that brings the account's record says nothing here.
    const bool bare = result.empty();
    // An empty success text is how a caller keeps a success silent, since ReportOutcome drops
    // empty lines. Failure and cancel do not depend on it.
    ReportOutcome(state, result,
                  bare ? "authorize success !Platform :" + std::string(platform::PlatformName(type)) : "");
}

void SDKManager::ShareResultHandler(ResponseState state, const ResultTable& result) {
    // Success and failure go to the log alone; only a cancelled share also changes the label. A
    // state other than these three is ignored.
    if (state == ResponseState::Success) {
        platform::Debug::Log("share result :");
    } else if (state == ResponseState::Fail) {
        platform::Debug::Log(SocialReport::FailureLine(result));
    } else if (state == ResponseState::Cancel) {
        Report(SocialReport::CancelLine);
        platform::Debug::Log(SocialReport::CancelLine);
    }
}

void SDKManager::GetUserInfoResultHandler(ResponseState state, PlatformType type, const ResultTable& result) {
    ReportOutcome(state, result,
                  "get user info result :\nGet userInfo success !Platform :" +
                      std::string(platform::PlatformName(type)));
}

void SDKManager::GetFriendsResultHandler(ResponseState state, const ResultTable& result) {
    ReportOutcome(state, result, "get friend list result :");
}

void SDKManager::FollowFriendResultHandler(ResponseState state, const ResultTable& result) {
    ReportOutcome(state, result, "Follow friend successfully !");
}

}  // namespace furnish
