/*
 * Builds the objects that sharing needs in two places: the share manager under a given parent, and
 * a separate console scene for trying the SDK. Both give their ShareSDK the same registrations.
 * The share manager reaches the personal centre through a callback installed here, while the
 * console gets its buttons and report label through its fields.
 */
#include "app/ShareScreens.h"

#include <string>

#include "account/PersonalPanel.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "service/WebParameter.h"
#include "share/SDKManager.h"
#include "share/ShareManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::PlatformType;
using B = UiBuilder;

// Both WeChat targets carry the same app id, so a change to one entry has to be made in the other
// as well. Each call returns a fresh map.
std::map<PlatformType, platform::PlatformKeys> ShareScreens::PlatformRegistrations() {
    return {{PlatformType::WeChat, {"wx-furnish-app", ""}},
            {PlatformType::WeChatMoments, {"wx-furnish-app", ""}},
            {PlatformType::SMS, {"sms-furnish-app", ""}},
            {PlatformType::Mail, {"mail-furnish-app", ""}}};
}

// The callback is static and is replaced on each call, whereas the object is created anew each
// time.
void ShareScreens::AddShareManager(platform::Transform* parent) {
    // The personal centre lives in the first scene's interface, above the sharing screens.
    ShareManager::FindPersonalCentre = [] {
        // The lookup runs when the callback is called, not while the scene is being built, so the
        // panel may be created later. Without a panel manager or a personal centre the result is
        // an empty PersonalCentre, which the caller has to expect.
        UIManager* panels = UIManager::Instance();
        PersonalPanel* centre = panels ? panels->GetPanel<PersonalPanel>(false, false) : nullptr;
        return centre ? ShareManager::PersonalCentre{centre, centre->ProjectPlanTg}
                      : ShareManager::PersonalCentre{};
    };
    GameObject* go = GameObject::Create("ShareManager", parent);
    go->AddComponent<platform::ShareSDK>()->devInfo = PlatformRegistrations();
    go->AddComponent<ShareManager>();
}

void ShareScreens::BuildSharingConsole() {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<platform::Camera>()->backgroundColor = UiStyle::Background;
    camera->AddComponent<platform::ShareSDK>()->devInfo = PlatformRegistrations();

    // Samples that lead somewhere real: the service's agreement page and a catalogue picture.
    SDKManager::SampleSettings.url = WebParameter::ArIP + "Agreement";
    // One picture serves as the image and both thumbnails. The settings are static, so they
    // outlast this scene's objects.
    SDKManager::SampleSettings.imageUrl = WebParameter::PicIP + "model-sofa-nordic-3.png";
    SDKManager::SampleSettings.thumbImageUrl = SDKManager::SampleSettings.imageUrl;
    SDKManager::SampleSettings.hdThumbImageUrl = SDKManager::SampleSettings.imageUrl;

    GameObject* root = GameObject::Create("SDKManager");
    root->AddComponent<platform::Canvas>();
    B::RectOf(root)->Stretch();
    root->AddComponent<platform::EventSystem>();
    B::Fill(root->transform(), "Background", UiStyle::Background);
    platform::Text* title =
        B::Label(root->transform(), "Title", "分享测试台", UiStyle::TitleSize, UiStyle::Text);
    B::PlaceTop(title->gameObject(), 96.0f, 64.0f, UiStyle::Margin);

    auto* console = root->AddComponent<SDKManager>();
    // The member pointer lets one loop both build a button and store it in the console's matching
    // field.
    struct Row {
        const char* name;
        const char* label;
        platform::Ref<platform::Button> SDKManager::*field;
    };
    // The buttons' names are the console's; their labels say what each sends.
    const Row rows[] = {{"smsBtn", "微信小程序分享", &SDKManager::smsBtn},
                        {"weChatBtn", "朋友圈菜单", &SDKManager::weChatBtn},
                        {"emailBtn", "微信网页直发", &SDKManager::emailBtn},
                        {"smsContentBtn", "微信菜单", &SDKManager::smsContentBtn}};
    float top = 200.0f;
    for (const Row& row : rows) {
        platform::Button* button = B::SecondaryButton(root->transform(), row.name, row.label);
        B::PlaceTop(button->gameObject(), top, UiStyle::ButtonHeight, UiStyle::Margin);
        console->*row.field = button;
        // After the last row `top` already includes one small gap, so the report card begins
        // GapSmall plus Gap below the last button.
        top += UiStyle::ButtonHeight + UiStyle::GapSmall;
    }
    platform::Image* card = B::Card(root->transform(), "Report");
    B::PlaceTop(card->gameObject(), top + UiStyle::Gap, 240.0f, UiStyle::Margin);
    // Starts empty and is handed to the console below, which needs it for its reports.
    platform::Text* info = B::Label(card->transform(), "infoText", "", UiStyle::BodySize, UiStyle::Text,
                                    platform::TextAnchor::UpperLeft);
    B::Fill(info->gameObject(), UiStyle::CardPadding);
    console->infoText = info;
}

}  // namespace furnish
