/*
 * ShowControl goes through the virtual Show and Hide, so a window's overrides apply there too.
 */
#include "ui/BaseUIWindow.h"

#include "platform/engine/GameObject.h"

namespace furnish {

void BaseUIWindow::ShowControl(bool isShow) {
    if (isShow)
        Show();
    else
        Hide();
}

void BaseUIWindow::Show() {
    gameObject()->SetActive(true);
}

void BaseUIWindow::Hide() {
    gameObject()->SetActive(false);
}

}  // namespace furnish
