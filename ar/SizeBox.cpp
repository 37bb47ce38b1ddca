/*
 * Sizes, labels and fades the placeholder box. Show may be called repeatedly with new progress,
 * Finish starts the fade, and Update runs it down and then deactivates the object. A negative
 * fade_ means that no fade is running.
 */
#include "ar/SizeBox.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "ui/FeatureSwitches.h"
#include "ui/LoadingObject.h"

namespace furnish {

void SizeBox::Show(const std::string& name, platform::Vector3 size, float progress) {
    // The customer's switch: off, the box never shows.
    if (!FeatureSwitches::TrueSize.On()) return;
    gameObject()->SetActive(true);
    // Showing again during a fade cancels it and restores full opacity.
    fade_ = -1.0f;
    SetAlpha(BoxAlpha);
    if (platform::MeshRenderer* box = Box.Get()) {
        box->transform()->SetLocalScale(size);
        // The cube is centred on its origin, so half its height puts its foot on the followed
        // point: 0.8 m high, raised 0.4 m.
        box->transform()->SetLocalPosition({0.0f, size.y / 2.0f, 0.0f});
    }
    if (platform::Text* label = Label.Get()) {
        label->transform()->SetLocalPosition({0.0f, size.y + 0.12f, 0.0f});
        label->SetText(name + " " + LoadingObject::PercentText(progress));
    }
}

void SizeBox::Finish() {
    // A repeated call does not restart a running fade.
    if (gameObject()->activeSelf() && fade_ < 0.0f) fade_ = FadeSeconds;
}

bool SizeBox::Showing() const {
    return gameObject()->activeSelf();
}

void SizeBox::Follow(platform::Vector3 foot) {
    transform()->SetPosition(foot);
}

void SizeBox::Update() {
    if (fade_ < 0.0f) return;
    fade_ -= platform::Time::deltaTime();
    if (fade_ <= 0.0f) {
        fade_ = -1.0f;
        gameObject()->SetActive(false);
        return;
    }
    SetAlpha(BoxAlpha * fade_ / FadeSeconds);
}

void SizeBox::SetAlpha(float alpha) {
    if (platform::MeshRenderer* box = Box.Get())
        if (auto material = box->material()) material->baseColor.a = alpha;
    // The label fades in step but from full opacity: at box alpha 0.175 it stands at 0.5.
    if (platform::Text* label = Label.Get()) label->color.a = std::min(1.0f, alpha / BoxAlpha);
}

}  // namespace furnish
