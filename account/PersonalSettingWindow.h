#pragma once

#include <filesystem>
#include <vector>

#include "account/PersonalPanelWindow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/FeatureSwitches.h"

namespace furnish {

class GamePanel;
class LoginPanel;
class OtherPanel;

// The settings page of the personal centre: the cache's size and its clearing, the switches of the
// app's own additions, the about page and sign-out.
class PersonalSettingWindow : public PersonalPanelWindow {
public:
    static constexpr const char* ClearQuestion = "确定清除缓存？";
    static constexpr const char* ClearingText = "正在清除缓存中";
    static constexpr const char* ClearedToast = "已清除缓存";
    static constexpr const char* SignOutQuestion = "确定退出？";

    platform::Ref<platform::Button> CacheBt;
    platform::Ref<platform::Button> AboutBt;
    platform::Ref<platform::Button> ReloginBt;
    platform::Ref<platform::Text> CacheText;
    // A row per switch of FeatureSwitches::All, in its order: tapping it turns the addition on or
    // off, its state on the right.
    struct SwitchRow {
        const FeatureSwitch* feature = nullptr;
        platform::Ref<platform::Button> button;
        platform::Ref<platform::Text> state;
    };
    std::vector<SwitchRow> Switches;
    static constexpr const char* OnText = "已开启";
    static constexpr const char* OffText = "已关闭";
    // The files counted at the last Show(): the ones a clearing deletes.
    std::vector<std::filesystem::path> CacheFiles;
    platform::Ref<furnish::LoginPanel> loginPanel;
    platform::Ref<furnish::GamePanel> gamePanel;
    platform::Ref<furnish::OtherPanel> otherPanel;

    void Init() override;
    // Counts the cache and shows its size.
    void Show() override;

    // Shows each switch's state.
    void ShowSwitches();
    // Deletes the counted files, one a frame, behind the spinner, and forgets every loaded model.
    static platform::Routine ClearCache(platform::Ref<PersonalSettingWindow> self);
    // Back to the sign-in form, the stored token deleted.
    void SignOut();
};

}  // namespace furnish
