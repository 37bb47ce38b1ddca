/*
 * Show and Hide switch input at once and set IsShow, the direction of the fade; Update then moves
 * the opacity that way frame by frame. Passing false skips the fade by setting the end value
 * directly.
 */
#include "ui/AlphaLerp.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace furnish {

void AlphaLerp::Awake() {
    TakeGroup();
    Hide(false);
}

void AlphaLerp::TakeGroup() {
    if (canvasGroup) return;
    canvasGroup = gameObject()->GetComponent<platform::CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<platform::CanvasGroup>();
}

void AlphaLerp::Show(bool isDelay) {
    // Activation comes first: should it run Awake, the Hide(false) there would otherwise undo the
    // state set below.
    gameObject()->SetActive(true);
    TakeGroup();
    if (!isDelay) canvasGroup->alpha = 1.0f;
    IsShow = true;
    canvasGroup->blocksRaycasts = true;
    canvasGroup->interactable = true;
}

void AlphaLerp::Hide(bool isDelay) {
    TakeGroup();
    if (!isDelay) canvasGroup->alpha = 0.0f;
    IsShow = false;
    canvasGroup->blocksRaycasts = false;
    canvasGroup->interactable = false;
}

platform::Routine AlphaLerp::Show(float time) {
    return ShowFor(platform::Ref<AlphaLerp>(this), time);
}

// Static with a Ref parameter, so the routine can test after the wait whether the component still
// exists.
platform::Routine AlphaLerp::ShowFor(platform::Ref<AlphaLerp> self, float time) {
    if (!self) co_return;
    self->Show(true);
    co_await platform::WaitForSeconds{time};
    if (self) self->Hide(true);
}

void AlphaLerp::Update() {
    if (!canvasGroup) return;
    // A share above 1 would overshoot the target.
    const float speed = std::clamp(Speed, 0.0f, 1.0f);
    float& alpha = canvasGroup->alpha;
    if (IsShow) {
        if (alpha < 1.0f) {
            alpha = alpha + (1.0f - alpha) * speed;
            // From 0 at speed 0.1 the values run 0.1, 0.19, 0.271; the steps keep shrinking, so
            // the last bit is snapped.
            if (alpha > 0.995f) alpha = 1.0f;
        }
    } else if (alpha > 0.0f) {
        alpha = alpha * (1.0f - speed);
        if (alpha < 0.005f) alpha = 0.0f;
    }
}

}  // namespace furnish
