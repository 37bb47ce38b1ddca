/*
 * Pointer events just set a flag; Update runs the listed actions once per frame while it is set.
 */
#include "ui/ButtonEvent.h"

namespace furnish {

void ButtonEvent::OnPointerDown(platform::PointerEventData&) {
    isPointerDown = true;
}

void ButtonEvent::OnPointerUp(platform::PointerEventData&) {
    isPointerDown = false;
}

void ButtonEvent::OnDisable() {
    isPointerDown = false;
}

void ButtonEvent::Update() {
    if (!isPointerDown) return;
    auto actions = PointerDown;  // an action may change the list
    for (auto& action : actions) {
        // Calling an empty std::function would throw.
        if (action) action();
    }
}

}  // namespace furnish
