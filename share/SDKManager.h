#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/social/ShareContent.h"
#include "platform/social/ShareSDK.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

namespace furnish {

// The sample addresses and the mini-program's id of the sharing console: its settings.
struct ConsoleSamples {
    std::string imageUrl;
    std::string url;
    std::string siteName = "Furnish 家居 AR";
    std::string miniProgramId = "gh_furnish_sample";
    std::string thumbImageUrl;
    std::string hdThumbImageUrl;
};

// A test screen for the sharing SDK: four buttons send sample shares (a mini-program, the menu
// for WeChat Moments, a web page straight to WeChat, the menu for WeChat) and the label shows
// what the SDK reports back. The buttons' names do not say what they do; the table in Init()
// does. No other screen refers to it.
class SDKManager : public platform::Component {
public:
    static inline ConsoleSamples SampleSettings;

    platform::Ref<platform::Button> smsBtn;
    platform::Ref<platform::Button> weChatBtn;
    platform::Ref<platform::Button> emailBtn;
    platform::Ref<platform::Button> smsContentBtn;
    platform::Ref<platform::Text> infoText;
    platform::Ref<platform::ShareSDK> ssdk;

    void Start() override;
    // Takes the SDK of the object "Main Camera" and registers the console's five handlers.
    void Init();
    void InitBtns();

    // smsContentBtn: the menu offering WeChat.
    void OnClickWeChatBtn();
    // smsBtn: a mini-program straight to WeChat.
    void OnClickWeChatBtn2();
    // emailBtn: a web page straight to WeChat.
    void OnClickWeChatBtn3();
    // weChatBtn: the menu offering WeChat Moments.
    void OnClickWeChatBtn4();
    void OnClickTestMsgBtn();
    void OnClickEmailBtn();
    void OnClickShowContentBtn();

    // The sample web-page share, its title naming `platformType`.
    static platform::ShareContent GetShareInfo(const std::string& platformType);

private:
    void Report(const std::string& text);
    // `success` (nothing when empty), the failure line or "cancel !" in the label.
    void ReportOutcome(platform::ResponseState state, const platform::ResultTable& result,
                       const std::string& success);
    void AuthResultHandler(platform::ResponseState state, platform::PlatformType type,
                           const platform::ResultTable& result);
    void ShareResultHandler(platform::ResponseState state, const platform::ResultTable& result);
    void GetUserInfoResultHandler(platform::ResponseState state, platform::PlatformType type,
                                  const platform::ResultTable& result);
    void GetFriendsResultHandler(platform::ResponseState state, const platform::ResultTable& result);
    void FollowFriendResultHandler(platform::ResponseState state, const platform::ResultTable& result);
};

}  // namespace furnish
