/*
 * Switches its own object off when a pointer click reaches it.
 */
#include "account/HelpWindow.h"

#include "platform/engine/GameObject.h"

namespace furnish {

void HelpWindow::OnPointerClick(platform::PointerEventData&) {
    gameObject()->SetActive(false);
}

}  // namespace furnish
