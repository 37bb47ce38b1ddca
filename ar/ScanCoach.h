#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/base/Picture.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/xr/XrTrackingState.h"

namespace furnish {

class ScanPanel;

// The scan panel's coach: after a while without a floor to tap, one short line with a small
// picture says why the AR framework finds none (too dark, moving too fast, little detail in
// view, the phone pointing too high), changes with the reason and goes when the floor is found.
// Off in the settings page (FeatureSwitches::ScanCoach), it never shows.
class ScanCoach : public platform::Component {
public:
    // Seconds of scanning without a floor before the coach speaks.
    static constexpr float Delay = 3.0f;
    // A new reason replaces the line once it has held this long, so the line does not flicker
    // while the camera passes the edge between two reasons.
    static constexpr float Settle = 0.25f;

    static constexpr const char* DarkLine = "光线太暗，请开灯或移到更亮处";
    static constexpr const char* FastLine = "移动太快，请慢一点";
    static constexpr const char* DetailLine = "画面缺少细节，请对准有纹理的地面";
    static constexpr const char* FloorLine = "请将手机朝向地面";
    // The line for a reason; empty for none.
    static std::string_view Line(platform::XrTrackingReason reason);

    platform::Ref<furnish::ScanPanel> ScanPanel;
    platform::Ref<platform::GameObject> CoachLine;  // the pill, hidden while the coach is silent
    platform::Ref<platform::Text> CoachText;
    platform::Ref<platform::Image> CoachIcon;
    // The small picture of each reason, by its value (none: no picture).
    std::array<std::shared_ptr<const platform::Picture>, 5> Icons;

    // The reason the line gives now; none while it is hidden.
    platform::XrTrackingReason shownReason() const { return shown_; }

    void Update() override;

private:
    void ShowReason(platform::XrTrackingReason reason);

    float withoutFloor_ = 0.0f;
    platform::XrTrackingReason candidate_ = platform::XrTrackingReason::None;
    float candidateFor_ = 0.0f;
    platform::XrTrackingReason shown_ = platform::XrTrackingReason::None;
};

}  // namespace furnish
