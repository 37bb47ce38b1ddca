/*
 * Swaps the send-code button and its label so that one is visible while the other is not, and
 * writes through the references in Parts to the form's own fields. A form calls Sending, then
 * Answered with the reply, and Tick each frame; Tick does nothing until a successful answer has
 * started the count.
 */
#include "account/VerificationCode.h"

#include <cmath>

#include "account/FormMessage.h"
#include "platform/engine/GameObject.h"

namespace furnish {
namespace {

void SetActive(platform::Component* component, bool active) {
    if (component) component->gameObject()->SetActive(active);
}

}  // namespace

void VerificationCode::Sending(const Parts& parts) {
    SetActive(parts.button, false);
    SetActive(parts.label, true);
    if (parts.label) parts.label->SetText(SendingText);
}

void VerificationCode::Answered(const Parts& parts, WebResponds respond, const std::string& log) {
    SetActive(parts.label, false);
    if (respond == WebResponds::Success) {
        parts.timer = CountDownSeconds;
        parts.isCountDown = true;
        SetActive(parts.button, false);
        SetActive(parts.label, true);
        if (parts.label) parts.label->SetText(Seconds(parts.timer));
        return;
    }
    if (parts.hint) parts.hint->ShowHint(FormMessage::Refusal(respond, log), FormMessage::HintSeconds);
    SetActive(parts.button, true);
}

void VerificationCode::Tick(const Parts& parts, float deltaTime) {
    if (!parts.isCountDown) return;
    parts.timer -= deltaTime;
    if (parts.timer < 0) {
        parts.isCountDown = false;
        SetActive(parts.button, true);
        SetActive(parts.label, false);
    }
    if (parts.label) parts.label->SetText(Seconds(parts.timer));
}

// The timer keeps its value: Tick ignores it while isCountDown is false, and the next successful
// answer sets it again.
void VerificationCode::Reset(const Parts& parts) {
    parts.isCountDown = false;
    SetActive(parts.button, true);
    SetActive(parts.label, false);
}

// Halves round up, so 59.5 reads "60s" and 59.4 reads "59s". The last frame can overshoot, and the
// clamp turns -0.7 into "0s" instead of "-1s".
std::string VerificationCode::Seconds(float timer) {
    return std::to_string(std::lround(std::max(timer, 0.0f))) + "s";
}

}  // namespace furnish
