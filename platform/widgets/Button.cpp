/*
 * Runs a button's listeners on a click or a Press call, while it is interactable.
 */
#include "platform/widgets/Button.h"

namespace platform {

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace platform
