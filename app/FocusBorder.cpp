/*
 * Sets the frame's border colour and width from the field's current focus on each LateUpdate,
 * doing nothing while either reference is empty.
 */
#include "app/FocusBorder.h"

#include "app/UiStyle.h"

namespace furnish {

void FocusBorder::LateUpdate() {
    const platform::InputField* f = field.Get();
    platform::Image* image = frame.Get();
    if (!f || !image) return;
    const bool focused = f->isFocused();
    image->style.borderColor = focused ? UiStyle::Accent : UiStyle::Line;
    image->style.borderWidth = focused ? UiStyle::FocusBorderWidth : UiStyle::BorderWidth;
}

}  // namespace furnish
