/*
 * Copies a toggle's on or off state into its box and label colours each frame, skipping whichever
 * references are unset.
 */
#include "app/ToggleLook.h"

namespace furnish {

void ToggleLook::Apply() {
    const platform::Toggle* t = toggle.Get();
    if (!t) return;
    const bool on = t->isOn();
    if (platform::Image* b = box.Get()) {
        b->color = on ? onFill : offFill;
        b->style.borderColor = on ? onBorder : offBorder;
    }
    if (platform::Text* l = label.Get()) l->color = on ? onText : offText;
}

}  // namespace furnish
