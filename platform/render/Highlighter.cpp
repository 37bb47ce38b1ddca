/*
 * Turns hover and flashing requests into outline settings on the renderers below the object. Hover
 * and FlashingOn only record state; LateUpdate picks the colour, uses up the hover request and
 * hands the result to Apply.
 */
#include "platform/render/Highlighter.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

void Highlighter::Hover(Color color) {
    hoverAsked_ = true;
    hoverColor_ = color;
}

void Highlighter::FlashingOn() {
    // A repeated call keeps the start time, so the flashing does not jump back to its first
    // colour.
    if (flashing_) return;
    flashing_ = true;
    flashStart_ = Time::timeAsDouble();
}

void Highlighter::FlashingOff() {
    flashing_ = false;
}

void Highlighter::Off() {
    hoverAsked_ = false;
    flashing_ = false;
    Apply(false, shownColor_);
}

void Highlighter::LateUpdate() {
    bool shown = false;
    Color color = shownColor_;
    if (hoverAsked_) {
        shown = true;
        color = hoverColor_;
    } else if (flashing_) {
        const double period = flashPeriod > 0.0f ? flashPeriod : 1.0;
        const double phase = std::fmod(Time::timeAsDouble() - flashStart_, period) / period;
        shown = true;
        // With a period of 0.8 s, 0.2 s gives phase 0.25 and weight 0.5, and 0.4 s gives weight 1,
        // the second colour.
        color = Color::Lerp(flashColor, flashColor2,
                            static_cast<float>(0.5 - 0.5 * std::cos(phase * 6.283185307)));
    }
    hoverAsked_ = false;
    Apply(shown, color);
}

void Highlighter::OnDisable() {
    hoverAsked_ = false;
    Apply(false, shownColor_);
}

void Highlighter::Apply(bool shown, Color color) {
    shown_ = shown;
    shownColor_ = color;
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        r->outline = shown;
        r->outlineColor = color;
    }
}

}  // namespace platform
