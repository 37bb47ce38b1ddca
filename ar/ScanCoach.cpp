/*
 * Turns the tracking session's reason for finding no floor into a line of advice. Update runs two
 * clocks, one for the time without a floor and one for how long the present reason has held, and
 * passes the outcome to ShowReason, which alone changes the widgets.
 */
#include "ar/ScanCoach.h"

#include <cstddef>

#include "ar/ScanPanel.h"
#include "ar/SlamControl.h"
#include "platform/engine/Time.h"
#include "platform/xr/XrSession.h"
#include "ui/FeatureSwitches.h"

namespace furnish {

using platform::XrTrackingReason;

std::string_view ScanCoach::Line(XrTrackingReason reason) {
    switch (reason) {
        case XrTrackingReason::InsufficientLight:
            return DarkLine;
        case XrTrackingReason::ExcessiveMotion:
            return FastLine;
        case XrTrackingReason::InsufficientFeatures:
            return DetailLine;
        case XrTrackingReason::NoFloorInView:
            return FloorLine;
        case XrTrackingReason::None:
            break;
    }
    return {};
}

void ScanCoach::Update() {
    const furnish::ScanPanel* panel = ScanPanel;
    const SlamControl* control = SlamControl::Instance();
    const platform::XrSession* session = platform::XrSession::Current();
    // Scanning and no floor to tap: the scan panel is up and the guide grid is not.
    const bool scanning = panel && panel->isShow && control &&
                          control->ControlMod == ARControlMod::SetPlane && session &&
                          FeatureSwitches::ScanCoach.On();
    const bool floorFound =
        control && control->GuideGrid && control->GuideGrid->gameObject()->ActiveInHierarchy();
    // Everything starts over here, so the next search waits the full delay again.
    if (!scanning || floorFound) {
        withoutFloor_ = 0.0f;
        candidate_ = XrTrackingReason::None;
        candidateFor_ = 0.0f;
        ShowReason(XrTrackingReason::None);
        return;
    }
    const float dt = platform::Time::deltaTime();
    withoutFloor_ += dt;
    const XrTrackingReason now = session->trackingState().reason;
    // A reason that flips for 0.1 s and back restarts this clock twice but never reaches Settle,
    // so the shown line stays.
    if (now != candidate_) {
        candidate_ = now;
        candidateFor_ = 0.0f;
    } else {
        candidateFor_ += dt;
    }
    if (withoutFloor_ < Delay) return;
    // The first line comes at once after the delay; a change waits until it has settled.
    if (shown_ == XrTrackingReason::None || candidateFor_ >= Settle) ShowReason(candidate_);
}

void ScanCoach::ShowReason(XrTrackingReason reason) {
    // The line object's real active state is compared too, so a line switched on or off elsewhere
    // is put right even when the reason is unchanged.
    if (reason == shown_ &&
        (CoachLine ? CoachLine->activeSelf() == (reason != XrTrackingReason::None) : true))
        return;
    shown_ = reason;
    if (CoachText) CoachText->SetText(std::string(Line(reason)));
    // The enum value is the index, so a new reason needs its own slot in Icons.
    if (CoachIcon) CoachIcon->SetPicture(Icons[static_cast<std::size_t>(reason)]);
    if (CoachLine) CoachLine->SetActive(reason != XrTrackingReason::None);
}

}  // namespace furnish
