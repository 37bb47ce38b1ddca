/*
 * Remembers whether a press is held on a widget and turns that, with its interactable state, into
 * a tint on its graphic.
 */
#include "platform/widgets/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Graphic.h"

namespace platform {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Interactable(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    // Without this, a press held while the widget is disabled would still count when it is enabled
    // again.
    pressed_ = false;
}

void Selectable::UpdateTint() {
    Graphic* target = targetGraphic ? targetGraphic.Get() : gameObject()->GetComponent<Graphic>();
    if (!target) return;
    // Disabled wins over pressed: a widget switched off in mid-press shows the disabled colour
    // while pressed_ stays set.
    if (!IsInteractable())
        target->SetTint(colors.disabledColor);
    else
        target->SetTint(pressed_ ? colors.pressedColor : colors.normalColor);
}

}  // namespace platform
